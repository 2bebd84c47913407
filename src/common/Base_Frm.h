#pragma once
#include <QDialog>

// The one path by which a window shown as an MDI child closes and is freed, shared by TBase_Form
// and the windows that are plain widgets (the registers).
namespace MdiChild {
// The window sits in a subwindow of the MDI area.
bool isInside(const QWidget *w);
// Closes the window as its close box does: inside the MDI area with its subwindow (the window's
// close questions run), otherwise the window itself.
void close(QWidget *w);
// Frees the window at once with its subwindow, without its close questions.
void free(QWidget *w);
// The window is being freed by free(): what it does on the way out (a box losing the focus) must
// take nothing more.
bool isGoing(const QWidget *w);
// The forms' font: 宋体 at this pixel size (with its usual stand-ins).
QFont formFont(const QFont &base, int pixelSize);
}

// The root of nearly every window: the shared font and colours, centred placement. A window
// shown as an MDI child is freed with its subwindow when closed; a modal dialog lives on its
// opener's stack, so it is destroyed exactly once.
class TBase_Form : public QDialog {
    Q_OBJECT
public:
    explicit TBase_Form(QWidget *parent = nullptr);

    // The product colours of the window descriptions (the old BGR colour values).
    static QColor colorFromBgr(int bgr);
    static constexpr int GridColor = 15919331;
    static constexpr int FlatFrameColor = 7617536;
    static constexpr int FlatFaceColor = 15791348;

protected:
    // Esc in a window inside the MDI area would only hide it and leave an empty frame; there
    // it does nothing. Modal dialogs keep Esc as Cancel.
    void reject() override;
    // Inside the MDI area the window closes with its subwindow (QDialog's close goes through
    // reject(), which does nothing there).
    void closeEvent(QCloseEvent *e) override;
};
