/*
 * Shows, edits and saves the one picture kept in an instrument's row of D_YiQiSheBei. load reads
 * bytes and extension into the picture box; import, paste and delete change only the box and emit
 * changed, and store writes the result to the row when needsStore asks for it. The box holds the
 * image, its JPEG source and the loaded and changed marks, while m_sameAsStored tells whether the
 * row already has what store would write. The menu slots run inside guard, so they may throw.
 */
#include "equipment/InstrumentPicture.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "core/Utf8.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "equipment/PictureViewer_Frm.h"
#include "office/Jpeg.h"
#include "platform/Prompt.h"
#include "widgets/PictureBox.h"
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
const char *const ImportFilter = "All (*.jpg *.bmp);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)";

using Utf8::S;
}

InstrumentPicture::InstrumentPicture(QWidget *parent) : QWidget(parent), m_box(new PictureBox(this))
{
    setObjectName(QStringLiteral("InstrumentPicture"));
    m_box->setObjectName(QStringLiteral("ScrollBox_Picture"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu_Picture"));
    // The object name is the key by which action() finds the item again, so a rename here must
    // also reach updateMenu.
    auto add = [this](const char *name, const char *text, void (InstrumentPicture::*slot)()) {
        QAction *a = m_menu->addAction(S(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { guard(this, [&] { (this->*slot)(); }); });
    };
    add("N_ZoomPicture", "放大图片", &InstrumentPicture::zoomPicture);
    m_menu->addSeparator();
    add("N_ImportPicture", "导入图片", &InstrumentPicture::importPicture);
    add("N_PrintPicture", "打印图片", &InstrumentPicture::printPicture);
    add("N_CopyPicture", "复制图片", &InstrumentPicture::copyPicture);
    add("N_PastePicture", "粘贴图片", &InstrumentPicture::pastePicture);
    m_menu->addSeparator();
    add("N_DeletePicture", "删除图片", &InstrumentPicture::deletePicture);
    // Computed at each opening, so neither the clipboard nor the box has to be watched for
    // changes.
    connect(m_menu, &QMenu::aboutToShow, this, &InstrumentPicture::updateMenu);

    connect(m_box, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_mayEdit)
            m_menu->popup(m_box->mapToGlobal(pos));
    });
    setMayEdit(false);
}

// Null for an unknown name; updateMenu uses the result unchecked.
QAction *InstrumentPicture::action(const QString &objectName) const
{
    return m_menu->findChild<QAction *>(objectName);
}

void InstrumentPicture::setMayEdit(bool mayEdit)
{
    m_mayEdit = mayEdit;
    m_box->setContextMenuPolicy(mayEdit ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void InstrumentPicture::updateMenu()
{
    const bool shown = hasPicture();
    for (const char *name : {"N_ZoomPicture", "N_PrintPicture", "N_CopyPicture", "N_DeletePicture"})
        action(QString::fromLatin1(name))->setEnabled(shown);
    action(QStringLiteral("N_PastePicture"))->setEnabled(clipboardHasPicture());
}

void InstrumentPicture::reset()
{
    m_box->reset();
    m_sameAsStored = false;
}

// True also when the row is missing or its extension is neither kind; false when the query or the
// decoding throws.
bool InstrumentPicture::load(int instrumentKey, QSqlDatabase db)
{
    reset();
    bool ok = false;
    guard(this, [&] {
        Sql q(db);
        q.exec(QStringLiteral("SELECT Picture, Ext FROM D_YiQiSheBei WHERE BianHao = :k"), {{QStringLiteral(":k"), instrumentKey}});
        ok = true;
        if (!q.next())
            return;
        const QByteArray bytes = q.value(0).toByteArray();
        const QString ext = q.value(1).toString();
        // The trimmed, lower-case form only picks the decoder. The raw ext is compared further
        // down, so " .JPG" is shown but still counts as different from what store writes.
        const QString kind = ext.trimmed().toLower();
        if (kind != QLatin1String(".jpg") && kind != QLatin1String(".bmp")) {
            // Nothing to show. Stored bytes of another kind are kept: a save must not erase
            // what this tab could not even show.
            if (bytes.isEmpty()) {
                m_box->markLoaded();
                m_sameAsStored = true;
            }
            return;
        }
        // Lowered again so that a throw from decode is reported as a failed load although the
        // query succeeded.
        ok = false;
        const QImage image = PictureBox::decode(bytes, kind);   // throws: the box stays empty
        // The original JPEG bytes travel with the image so that a later store need not compress
        // them again; a bitmap has no such source.
        m_box->setPicture(image, kind == QLatin1String(".jpg") ? bytes : QByteArray());
        m_box->markLoaded();
        // A ".bmp" row gives false here, so needsStore is true without any edit and the next store
        // turns the row into a JPEG with ".jpg".
        m_sameAsStored = image.isNull() ? false : ext == QLatin1String(".jpg");
        ok = true;
    });
    return ok;
}

bool InstrumentPicture::hasPicture() const { return m_box->hasPicture(); }
bool InstrumentPicture::isLoaded() const { return m_box->isLoaded(); }
bool InstrumentPicture::isChanged() const { return m_box->isChanged(); }

bool InstrumentPicture::needsStore() const
{
    return m_box->isChanged() || (m_box->isLoaded() && !m_sameAsStored);
}

// The JPEG source wins over encoding; without one the image is encoded anew on each call.
QByteArray InstrumentPicture::pictureBytes() const
{
    if (!hasPicture())
        return {};
    if (!m_box->jpegSource().isEmpty())
        return m_box->jpegSource();
    return Jpeg::encode(m_box->image(), Jpeg::StoreQuality);
}

QString InstrumentPicture::pictureExt() const
{
    return hasPicture() ? QStringLiteral(".jpg") : QString();
}

// Returns true only when the row was written. The marks change after the UPDATE, so if that
// throws, the picture still needs storing.
bool InstrumentPicture::store(int instrumentKey, QSqlDatabase db)
{
    if (!needsStore())
        return false;
    const QByteArray bytes = pictureBytes();
    // No picture becomes a typed null, which binds as SQL NULL instead of an empty blob.
    const QVariant picture = bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
    Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET Picture = :p, Ext = :e WHERE BianHao = :k"),
                 {{QStringLiteral(":p"), picture}, {QStringLiteral(":e"), pictureExt()}, {QStringLiteral(":k"), instrumentKey}},
                 db);
    m_box->markStored(bytes);
    m_sameAsStored = true;
    return true;
}

// Cancelling the dialog changes nothing, and each failure throws before setPicture, so the picture
// shown before stays.
void InstrumentPicture::importPicture()
{
    const QString path = Prompt::current()->openFileName(S("导入图片"), QString(), S(ImportFilter));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法读取图片文件：%1").arg(path).toStdString());
    const QByteArray bytes = f.readAll();
    // Decided by the content: a JPEG or a bitmap, whatever the name says.
    QImage image;
    const bool jpeg = Jpeg::looksLikeJpeg(bytes);
    if (jpeg)
        image.loadFromData(bytes, "JPEG");
    else if (Jpeg::looksLikeBmp(bytes))
        image.loadFromData(bytes, "BMP");
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("不是有效的 JPEG 或位图文件：%1").arg(path).toStdString());
    m_box->setPicture(image, jpeg ? bytes : QByteArray());
    m_box->markChanged();
    emit changed();
}

bool InstrumentPicture::clipboardHasPicture()
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    if (!m)
        return false;
    if (m->hasImage())
        return true;
    // Catches raw image formats that hasImage does not report. This only promises a picture;
    // pastePicture still warns if none can be decoded.
    for (const QString &f : m->formats())
        if (f.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

void InstrumentPicture::pastePicture()
{
    if (!clipboardHasPicture())
        return;
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    // A JPEG on the clipboard is kept as it is; anything else is stored as JPEG at the save.
    QByteArray jpeg = m->hasFormat(QStringLiteral("image/jpeg")) ? m->data(QStringLiteral("image/jpeg")) : QByteArray();
    QImage image;
    if (Jpeg::looksLikeJpeg(jpeg))
        image.loadFromData(jpeg, "JPEG");
    // JPEG data that starts correctly but does not decode also lands here. Its bytes are cleared
    // first, or they would be kept as the source of the image taken from imageData.
    if (image.isNull()) {
        jpeg.clear();
        image = qvariant_cast<QImage>(m->imageData());
    }
    if (image.isNull()) {
        ShowWarning(S("剪贴板中没有图片或者不是有效的图片格式！"));
        return;
    }
    m_box->setPicture(image, jpeg);
    m_box->markChanged();
    emit changed();
}

void InstrumentPicture::copyPicture()
{
    if (hasPicture())
        QGuiApplication::clipboard()->setImage(m_box->image());
}

// Empties the box only; the row keeps its picture until store writes the null.
void InstrumentPicture::deletePicture()
{
    if (!hasPicture())
        return;
    m_box->clearPicture();
    m_box->markChanged();
    emit changed();
}

// Writes what store would save to a new file and returns its path, empty without a picture. The
// caller owns the file and must delete it.
QString InstrumentPicture::saveToTempJpeg() const
{
    if (!hasPicture())
        return {};
    const QString dir = ForceAppSubDir(QStringLiteral("temppic"));
    if (dir.isEmpty())
        throw SilentAbort();   // "建立文件夹失败！" was shown
    QTemporaryFile f(dir + QStringLiteral("picture-%1-XXXXXX.jpg").arg(QCoreApplication::applicationPid()));
    // The file has to outlive this object, because the viewer opens it by path afterwards.
    f.setAutoRemove(false);
    if (!f.open())
        throw std::runtime_error(QStringLiteral("无法写入临时图片文件：%1").arg(dir).toStdString());
    const QByteArray bytes = pictureBytes();
    // A short write or a failed flush removes the partial file, as no caller would learn its path.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.remove();
        throw std::runtime_error(QStringLiteral("无法写入临时图片文件：%1").arg(f.fileName()).toStdString());
    }
    f.close();
    return f.fileName();
}

void InstrumentPicture::zoomPicture()
{
    const QString path = saveToTempJpeg();
    if (path.isEmpty())
        return;
    // The clean-up below relies on this call returning only when the viewer no longer needs the
    // file.
    ShowPictureViewer(TPicInfoPack{0, path, 2}, this);
    // The viewer deletes the file once it has read it; one it could not read goes too.
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// Prints the image in memory, so unlike zooming it needs no temporary file.
void InstrumentPicture::printPicture()
{
    PicturePrint::printWithDialog(m_box->image(), this);
}
