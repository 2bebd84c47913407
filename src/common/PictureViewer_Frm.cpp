/*
 * Shows one picture in a modal, zoomable window and prints pictures on a single page.
 * ShowPictureViewer leaves the pack in g_viewPack, and the form's first showEvent takes it from
 * there and loads the file into m_picture. Two labels share one canvas inside the scroll area:
 * m_pic holds the picture at its own size and m_zoom a scaled copy, with one of them visible at a
 * time. The zoom methods change m_scale and call render, while actualSize switches back to m_pic.
 * Printing works from the unscaled image.
 */
#include "common/PictureViewer_Frm.h"
#include "common/Guard.h"
#include "platform/Prompt.h"
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {
// The pack of the viewer being shown.
TPicInfoPack g_viewPack;

QImage readPictureFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法读取图片文件：%1").arg(path).toStdString());
    // Everything is read into memory and the file is closed on return, so loadFromPack can delete
    // it afterwards.
    const QByteArray bytes = f.readAll();
    const QString ext = QFileInfo(path).suffix().toLower();
    // For other suffixes the format stays null, which lets Qt detect it from the content.
    const char *format = nullptr;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        format = "JPEG";
    else if (ext == QLatin1String("bmp"))
        format = "BMP";
    QImage image;
    if (!image.loadFromData(bytes, format) || image.isNull())
        throw std::runtime_error(QStringLiteral("无法读取图片文件：%1").arg(path).toStdString());
    return image;
}
}

QRect PicturePrint::pageRect(const QSize &picture, const QSize &page)
{
    qint64 w = picture.width();
    qint64 h = picture.height();
    // Keeps a null picture out of the loop: 0 x 0 doubled stays 0 and the loop would not end.
    if (w > 0 && h > 0) {
        // Both sides must be below half the page for another doubling. A 100 x 50 picture on a
        // 1000 x 800 page grows to 200 x 100, 400 x 200 and 800 x 400, then stops because 400 is
        // not below 400; it is placed at left 100, top 200.
        while (h < page.height() / 2 && w < page.width() / 2) {
            w *= 2;
            h *= 2;
        }
    }
    // Negative for a picture wider than the page: 1201 on 1000 gives -201 / 2 = -100, so both
    // edges are cut about equally.
    const qint64 left = (page.width() - w) / 2;
    const qint64 top = (page.height() - h) / 2;
    return QRect(int(left), int(top), int(w), int(h));
}

bool PicturePrint::printOnPage(QPrinter &printer, const QImage &picture)
{
    if (picture.isNull())
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRect r = PicturePrint::pageRect(picture.size(), QSize(printer.width(), printer.height()));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, picture);
    // Ending the painter finishes the print job, so its result is the result of the whole print.
    return p.end();
}

bool PicturePrint::printWithDialog(const QImage &picture, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    if (Prompt::current()->execDialog(&dlg) != QDialog::Accepted)
        return false;
    return PicturePrint::printOnPage(printer, picture);   // nothing without a picture
}

TViewPic_Form::TViewPic_Form(QWidget *parent)
    : TBase_Form(parent), m_scroll(new QScrollArea(this)), m_canvas(new QWidget), m_pic(new QLabel(m_canvas)),
      m_zoom(new QLabel(m_canvas))
{
    setObjectName(QStringLiteral("TViewPic_Form"));
    setWindowTitle(QStringLiteral("预览图片"));
    setMinimumSize(696, 480);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_View"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    auto add = [&](const char *name, const QString &text, void (TViewPic_Form::*slot)()) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { guard(this, [&] { (this->*slot)(); }); });
        return a;
    };
    add("Bt_ZoomOut", QStringLiteral("缩小"), &TViewPic_Form::zoomOut);
    add("Bt_ZoomIn", QStringLiteral("放大"), &TViewPic_Form::zoomIn);
    add("Bt_ActualSize", QStringLiteral("等大"), &TViewPic_Form::actualSize);
    add("Bt_Print", QStringLiteral("打印"), &TViewPic_Form::printPicture);
    bar->addSeparator();
    QAction *close = bar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("Bt_Close"));
    connect(close, &QAction::triggered, this, &QDialog::reject);

    m_scroll->setObjectName(QStringLiteral("ScrollBox_Pic"));
    // The canvas size is set by hand in loadFromPack, render and actualSize; the scroll bars
    // follow it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The canvas was created without a parent; from here the scroll area owns it, together with
    // its two labels.
    m_scroll->setWidget(m_canvas);
    m_canvas->resize(0, 0);
    m_pic->setObjectName(QStringLiteral("Image_Pic"));
    m_zoom->setObjectName(QStringLiteral("Image_ZoonPic"));
    m_pic->move(0, 0);
    m_zoom->move(0, 0);
    m_zoom->hide();

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu_Pic"));
    QAction *printItem = menu->addAction(QStringLiteral("打印图片"));
    printItem->setObjectName(QStringLiteral("N_PrintPicture"));
    connect(printItem, &QAction::triggered, this, [this] { guard(this, [&] { printPicture(); }); });
    m_scroll->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_scroll, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(m_scroll->mapToGlobal(pos)); });

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(status);
}

QAction *TViewPic_Form::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TViewPic_Form::loadFromPack(const TPicInfoPack &pack)
{
    if (pack.Mode != 2 || pack.FileName.isEmpty())
        return;
    // The old picture is cleared before the read, so a file that fails to load leaves an empty
    // viewer and not the previous picture.
    m_picture = QImage();
    m_pic->clear();
    m_pic->resize(0, 0);
    m_canvas->resize(0, 0);
    const QImage image = readPictureFile(pack.FileName);
    m_picture = image;
    m_pic->setPixmap(QPixmap::fromImage(image));
    m_pic->resize(image.size());
    m_canvas->resize(image.size());
    m_scale = 1.0f;
    // Comes last because readPictureFile throws on failure; an unreadable file is therefore kept.
    QFile::remove(pack.FileName);
}

void TViewPic_Form::showEvent(QShowEvent *event)
{
    TBase_Form::showEvent(event);
    // A window can be shown more than once, but the file is gone after the first load. The flag is
    // set before loading, so a failed load is not repeated either.
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    const TPicInfoPack pack = g_viewPack;
    guard(this, [&] { loadFromPack(pack); });
}

void TViewPic_Form::render()
{
    // Sizes are rounded to whole pixels: a width of 333 at 1.1 is 366.3 and becomes 366. A scale
    // of 0 gives 0 and takes the empty branch below.
    const int w = int(std::lround(double(m_picture.width()) * double(m_scale)));
    const int h = int(std::lround(double(m_picture.height()) * double(m_scale)));
    QImage zoomed;
    // Scales from the original and not from the last zoomed copy, so repeated steps do not add up
    // their losses.
    if (w > 0 && h > 0 && !m_picture.isNull())
        zoomed = m_picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (zoomed.isNull()) {
        m_zoom->clear();
        m_zoom->resize(0, 0);
    } else {
        m_zoom->setPixmap(QPixmap::fromImage(zoomed));
        m_zoom->resize(zoomed.size());
    }
    m_zoom->move(0, 0);
    m_canvas->resize(m_zoom->size());
    m_zoom->raise();
    m_zoom->show();
    m_pic->hide();
}

void TViewPic_Form::zoomIn()
{
    m_scale = m_scale + 0.1f;
    render();
}

void TViewPic_Form::zoomOut()
{
    m_scale = m_scale - 0.1f;
    // Steps of 0.1f are not exact and may pass slightly below zero. At 0 the view is empty, and
    // zoomIn brings the picture back.
    if (m_scale < 0.0f)
        m_scale = 0.0f;
    render();
}

void TViewPic_Form::actualSize()
{
    m_scale = 1.0f;
    m_zoom->hide();
    m_zoom->clear();
    m_zoom->resize(0, 0);
    // m_pic kept its pixmap while hidden, so going back to actual size needs no scaling, just the
    // canvas size.
    m_canvas->resize(m_pic->size());
    m_pic->raise();
    m_pic->show();
}

void TViewPic_Form::printPicture()
{
    // Always the picture at its own size, whatever the zoom.
    PicturePrint::printWithDialog(m_picture, this);
}

void ShowPictureViewer(const TPicInfoPack &pack, QWidget *parent)
{
    // Must be set before the dialog runs, because showEvent reads it.
    g_viewPack = pack;
    TViewPic_Form form(parent);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    Prompt::current()->execDialog(&form);
    g_viewPack = TPicInfoPack();
}
