/*
 * Shows, edits and stores the one picture of a record, with the table and column names supplied by
 * a PictureColumns. A picture enters the box through load, importPicture or pastePicture and
 * leaves through store, which turns it into JPEG bytes and the kind ".jpg". The state shared by
 * these steps is the box's loaded and changed marks plus m_sameAsStored; needsStore combines them
 * to decide whether a save has to write. The user's changes emit changed() and reach the database
 * when the owner calls store. Zoom passes the picture to the viewer through a temporary file.
 */
#include "common/PicturePage.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "core/Utf8.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "common/PictureViewer_Frm.h"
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
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
const char *const ImportFilter = "All (*.jpg *.bmp);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)";

using Utf8::S;

// The names of the columns go into statements: plain identifiers only.
const QString &checked(const QString &name)
{
    // Table and column names cannot be bound as parameters and are put into the SQL text, so they
    // are held to letters, digits and underscores. "Picture" passes; an empty name, "a b" or "1x"
    // throws.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument("PicturePage: bad column name");
    return name;
}
}

PicturePage::PicturePage(PictureColumns columns, QWidget *parent)
    : QWidget(parent), m_columns(std::move(columns)), m_box(new PictureBox(this))
{
    setObjectName(QStringLiteral("PicturePage"));
    m_box->setObjectName(QStringLiteral("ScrollBox_Picture"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu_Picture"));
    auto add = [this](const char *name, const char *text, void (PicturePage::*slot)()) {
        QAction *a = m_menu->addAction(S(text));
        a->setObjectName(QString::fromLatin1(name));
        // The guard keeps an exception, such as the ones importPicture throws, from escaping
        // through Qt's signal delivery.
        connect(a, &QAction::triggered, this, [this, slot] { guard(this, [&] { (this->*slot)(); }); });
    };
    add("N_ZoomPicture", "放大图片", &PicturePage::zoomPicture);
    m_menu->addSeparator();
    add("N_ImportPicture", "导入图片", &PicturePage::importPicture);
    add("N_PrintPicture", "打印图片", &PicturePage::printPicture);
    add("N_CopyPicture", "复制图片", &PicturePage::copyPicture);
    add("N_PastePicture", "粘贴图片", &PicturePage::pastePicture);
    m_menu->addSeparator();
    add("N_DeletePicture", "删除图片", &PicturePage::deletePicture);
    connect(m_menu, &QMenu::aboutToShow, this, &PicturePage::updateMenu);

    connect(m_box, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_mayEdit)
            m_menu->popup(m_box->mapToGlobal(pos));
    });
    // Starts without the edit right, so there is no context menu until the owner grants it.
    setMayEdit(false);
}

QAction *PicturePage::action(const QString &objectName) const
{
    // Gives null for a name the menu does not have; updateMenu relies on its names matching those
    // in the constructor.
    return m_menu->findChild<QAction *>(objectName);
}

void PicturePage::setMayEdit(bool mayEdit)
{
    m_mayEdit = mayEdit;
    m_box->setContextMenuPolicy(mayEdit ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void PicturePage::updateMenu()
{
    const bool shown = hasPicture();
    // These four work on the shown picture. Import needs none and stays enabled.
    for (const char *name : {"N_ZoomPicture", "N_PrintPicture", "N_CopyPicture", "N_DeletePicture"})
        action(QString::fromLatin1(name))->setEnabled(shown);
    action(QStringLiteral("N_PastePicture"))->setEnabled(clipboardHasPicture());
}

void PicturePage::reset()
{
    m_box->reset();
    m_sameAsStored = false;
}

bool PicturePage::load(int key, QSqlDatabase db)
{
    // Clears the box first, so a failed load cannot leave the previous record's picture on view.
    reset();
    bool ok = false;
    guard(this, [&] {
        const PictureColumns &c = m_columns;
        Sql q(db);
        q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :k").arg(checked(c.picture), checked(c.ext), checked(c.table), checked(c.key)),
               {{QStringLiteral(":k"), key}});
        // The result follows the query first: a missing row, or a kind that cannot be shown, is
        // still a successful load with an empty box. It drops to false again while the bytes are
        // decoded, so that a throw there reports failure.
        ok = true;
        if (!q.next())
            return;
        const QByteArray bytes = q.value(0).toByteArray();
        const QString ext = q.value(1).toString();
        const QString kind = ext.trimmed().toLower();
        if (kind != QLatin1String(".jpg") && kind != QLatin1String(".bmp")) {
            // Nothing to show. Stored bytes of another kind are kept: a save must not erase
            // what this tab could not even show.
            if (bytes.isEmpty()) {
                // No bytes and no known kind means the record has no picture. That counts as
                // loaded and already stored, so needsStore stays false.
                m_box->markLoaded();
                m_sameAsStored = true;
            }
            return;
        }
        ok = false;
        const QImage image = PictureBox::decode(bytes, kind);   // throws: the box stays empty
        // Source bytes are kept for a JPEG alone; a bitmap gets none, which makes pictureBytes
        // encode it.
        m_box->setPicture(image, kind == QLatin1String(".jpg") ? bytes : QByteArray());
        m_box->markLoaded();
        // Compares the kind as stored, not the trimmed lower-case one. A row with ".JPG" is shown
        // but counts as different, so the next store rewrites it with ".jpg"; a ".bmp" row is
        // converted in the same way.
        m_sameAsStored = image.isNull() ? false : ext == QLatin1String(".jpg");
        ok = true;
    });
    return ok;
}

bool PicturePage::hasPicture() const { return m_box->hasPicture(); }
bool PicturePage::isLoaded() const { return m_box->isLoaded(); }
bool PicturePage::isChanged() const { return m_box->isChanged(); }

bool PicturePage::needsStore() const
{
    // An untouched bitmap row gives loaded and not same as stored, hence true. A record whose
    // picture was not loaded or changed gives false, and its bytes stay untouched.
    return m_box->isChanged() || (m_box->isLoaded() && !m_sameAsStored);
}

QByteArray PicturePage::pictureBytes() const
{
    if (!hasPicture())
        return {};
    // Returning the source bytes avoids encoding a JPEG again, which would lose quality with each
    // save.
    if (!m_box->jpegSource().isEmpty())
        return m_box->jpegSource();
    return Jpeg::encode(m_box->image(), Jpeg::StoreQuality);
}

QString PicturePage::pictureExt() const
{
    return hasPicture() ? QStringLiteral(".jpg") : QString();
}

bool PicturePage::store(int key, QSqlDatabase db)
{
    if (!needsStore())
        return false;
    const QByteArray bytes = pictureBytes();
    // No picture is bound as a null of byte array type, so the column becomes NULL instead of an
    // empty value.
    const QVariant picture = bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
    const PictureColumns &c = m_columns;
    Sql::execute(QStringLiteral("UPDATE %1 SET %2 = :p, %3 = :e WHERE %4 = :k").arg(checked(c.table), checked(c.picture), checked(c.ext), checked(c.key)),
                 {{QStringLiteral(":p"), picture}, {QStringLiteral(":e"), pictureExt()}, {QStringLiteral(":k"), key}},
                 db);
    // Reached only when the update did not throw. After a failure the marks are unchanged, so a
    // repeated save tries to write again.
    m_box->markStored(bytes);
    m_sameAsStored = true;
    return true;
}

void PicturePage::importPicture()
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
    // Sent last, so a listener already finds the new picture and its changed mark.
    emit changed();
}

bool PicturePage::clipboardHasPicture()
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    if (!m)
        return false;
    if (m->hasImage())
        return true;
    // Covers clipboards that offer an image/ format without Qt reporting an image. pastePicture
    // may still fail to read it and then warns.
    for (const QString &f : m->formats())
        if (f.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

void PicturePage::pastePicture()
{
    if (!clipboardHasPicture())
        return;
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    // A JPEG on the clipboard is kept as it is; anything else is stored as JPEG at the save.
    QByteArray jpeg = m->hasFormat(QStringLiteral("image/jpeg")) ? m->data(QStringLiteral("image/jpeg")) : QByteArray();
    QImage image;
    if (Jpeg::looksLikeJpeg(jpeg))
        image.loadFromData(jpeg, "JPEG");
    if (image.isNull()) {
        // The JPEG bytes must go when they did not decode; otherwise a save would write them in
        // place of the image taken from the clipboard.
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

void PicturePage::copyPicture()
{
    if (hasPicture())
        QGuiApplication::clipboard()->setImage(m_box->image());
}

void PicturePage::deletePicture()
{
    if (!hasPicture())
        return;
    // Leaves an empty box marked as changed, so the next store writes NULL and an empty kind.
    m_box->clearPicture();
    m_box->markChanged();
    emit changed();
}

QString PicturePage::saveToTempJpeg() const
{
    if (!hasPicture())
        return {};
    const QString dir = ForceAppSubDir(QStringLiteral("temppic"));
    if (dir.isEmpty())
        throw SilentAbort();   // "建立文件夹失败！" was shown
    QTemporaryFile f(dir + QStringLiteral("picture-%1-XXXXXX.jpg").arg(QCoreApplication::applicationPid()));
    // The file has to outlive this object because the viewer opens it by name; the caller takes
    // over its deletion.
    f.setAutoRemove(false);
    if (!f.open())
        throw std::runtime_error(QStringLiteral("无法写入临时图片文件：%1").arg(dir).toStdString());
    const QByteArray bytes = pictureBytes();
    // A short write or a failed flush, as on a full disk, removes the partial file before the
    // error is raised.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.remove();
        throw std::runtime_error(QStringLiteral("无法写入临时图片文件：%1").arg(f.fileName()).toStdString());
    }
    f.close();
    return f.fileName();
}

void PicturePage::zoomPicture()
{
    const QString path = saveToTempJpeg();
    if (path.isEmpty())
        return;
    ShowPictureViewer(TPicInfoPack{0, path, 2}, this);
    // The viewer deletes the file once it has read it; one it could not read goes too.
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void PicturePage::printPicture()
{
    // Without a picture the dialog still appears, and printOnPage then refuses the null image.
    PicturePrint::printWithDialog(m_box->image(), this);
}
