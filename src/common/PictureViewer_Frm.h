#pragma once
#include "common/Base_Frm.h"
#include "common/Sys_Functions.h"
#include <QImage>
#include <QRect>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;

namespace PicturePrint {
// Where a picture goes on a printed page: its pixels taken as printer dots, doubled while it is
// below half the page height and half the page width, centred (halves truncated toward zero).
// A picture larger than the page keeps its size and is cut by the page edges.
QRect pageRect(const QSize &picture, const QSize &page);
// Draws the picture on one page of the printer, as one job. False when the printer could not start.
bool printOnPage(QPrinter &printer, const QImage &picture);
// The print dialog (through the prompt seam), then printOnPage. False when cancelled,
// when there is no picture (after the dialog) or the printer failed.
bool printWithDialog(const QImage &picture, QWidget *parent = nullptr);
}

// The modal picture viewer: the picture full-window, zoom in steps of a tenth, actual size, print.
class TViewPic_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TViewPic_Form(QWidget *parent = nullptr);

    float zoomFactor() const { return m_scale; }
    const QImage &picture() const { return m_picture; }
    QLabel *Image_Pic() const { return m_pic; }
    QLabel *Image_ZoonPic() const { return m_zoom; }
    QAction *action(const QString &objectName) const;

    // Mode 2 with a file name: loads the file into Image_Pic, then deletes it. Throws when the
    // file is not a picture (the file is then kept and nothing is shown).
    void loadFromPack(const TPicInfoPack &pack);
    void zoomIn();
    void zoomOut();
    void actualSize();
    void printPicture();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QLabel *m_pic;
    QLabel *m_zoom;
    QImage m_picture;
    float m_scale = 1.0f;
    bool m_loadedOnce = false;
};

// Shows the viewer modally for the pack (ID 0, FileName the temporary picture, Mode 2) and frees it.
void ShowPictureViewer(const TPicInfoPack &pack, QWidget *parent = nullptr);
