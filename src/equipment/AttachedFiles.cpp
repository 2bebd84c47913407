#include "equipment/AttachedFiles.h"
#include "core/Utf8.h"
#include "platform/Prompt.h"
#include <QHBoxLayout>

namespace {
using Utf8::S;

// The edit right of the instrument register.
constexpr int EditRight = 202;
}

int AttachedFiles::store(int catalogId, int fileType, const QString &path, const QString &fileName, QWidget *parent)
{
    return FileTransfer::store(AttachmentStore::table(fileType), catalogId, path, fileName, parent);
}

QString AttachedFiles::writeToTemp(int fileId, QWidget *parent)
{
    return FileTransfer::writeToTemp(AttachmentStore::table(InstrumentFileType), fileId, parent);
}

bool OpenAttachment(int fileId, QWidget *parent)
{
    return FileTransfer::open(AttachmentStore::table(InstrumentFileType), fileId, parent);
}

void ShowAttachmentList(int catalogId, int fileType, const QString &caption, QWidget *parent)
{
    TJiChu_JianDingRiQi_File_Form form(catalogId, fileType, caption, parent);
    // Loaded before the dialog runs, so a database error reaches the caller instead of leaving an
    // empty list on screen.
    form.loadList();
    Prompt::current()->execDialog(&form);
}

bool ShowAddAttachment(int catalogId, int fileType, TFileData &out, QWidget *parent)
{
    TAdd_JianDingRiQiFile_Form dlg(catalogId, fileType, parent);
    if (Prompt::current()->execDialog(&dlg) == QDialog::Accepted && dlg.fileData().FileID > 0) {
        out = dlg.fileData();
        return true;
    }
    // Reset on cancel or failure, so a caller reusing the variable does not see the data of an
    // earlier file.
    out = TFileData();
    return false;
}

TJiChu_JianDingRiQi_File_Form::TJiChu_JianDingRiQi_File_Form(int catalogId, int fileType, const QString &caption,
                                                             QWidget *parent)
    : TBase_Form(parent), m_catalogId(catalogId), m_fileType(fileType)
{
    setObjectName(QStringLiteral("TJiChu_JianDingRiQi_File_Form"));
    setWindowTitle(caption.isEmpty() ? S("检定记录附件") : caption);
    resize(640, 420);
    FilesPageSpec spec;
    spec.table = AttachmentStore::table(fileType);
    // The files belong to the instrument records: adding and deleting take their edit right.
    spec.addRight = EditRight;
    spec.deleteRight = EditRight;
    spec.addDialog = [fileType](const QVariant &owner, TFileData &out, QWidget *parent) {
        return ShowAddAttachment(owner.toInt(), fileType, out, parent);
    };
    m_page = new FilesPage(spec, this);
    m_page->setOwner(catalogId);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_page);
}

TAdd_JianDingRiQiFile_Form::TAdd_JianDingRiQiFile_Form(int catalogId, int fileType, QWidget *parent)
    : AddFileDialog(AttachmentStore::table(fileType), catalogId, parent)
{
    setObjectName(QStringLiteral("TAdd_JianDingRiQiFile_Form"));
    setWindowTitle(S("\"添加\"附件"));
}
