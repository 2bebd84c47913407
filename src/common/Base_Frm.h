#pragma once
#include <QDialog>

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
