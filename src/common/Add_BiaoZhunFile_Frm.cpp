#include "common/Add_BiaoZhunFile_Frm.h"
#include "platform/Prompt.h"
#include <QLineEdit>

namespace {
constexpr int AddRight = 60101;
constexpr int DeleteRight = 60103;
constexpr int ViewRight = 60104;
}

FileTable StandardFiles::table()
{
    FileTable t;
    t.table = QStringLiteral("C_BiaoZhun_File");
    t.kind = QStringLiteral("FileType");   // written with the owner's key, never listed by it
    t.nameWithExtension = false;
    return t;
}

FilesPageSpec StandardFiles::pageSpec()
{
    FilesPageSpec spec;
    spec.table = table();
    spec.addRight = AddRight;
    spec.viewRight = ViewRight;
    spec.deleteRight = DeleteRight;
    spec.report = true;
    spec.checkOutTimer = QStringLiteral("Timer_BiaoZhunManage");
    spec.addDialog = [](const QVariant &owner, TFileData &out, QWidget *parent) {
        return ShowAddStandardFile(owner.toInt(), out, parent);
    };
    return spec;
}

TAdd_BiaoZhunFile_Form::TAdd_BiaoZhunFile_Form(int biaoZhunId, QWidget *parent)
    : AddFileDialog(StandardFiles::table(), biaoZhunId, parent)
{
    setObjectName(QStringLiteral("TAdd_BiaoZhunFile_Form"));
    Ed_FileName()->setReadOnly(false);
}

bool ShowAddStandardFile(int biaoZhunId, TFileData &out, QWidget *parent)
{
    TAdd_BiaoZhunFile_Form dlg(biaoZhunId, parent);
    if (Prompt::current()->execDialog(&dlg) == QDialog::Accepted && dlg.fileData().FileID > 0) {
        out = dlg.fileData();
        return true;
    }
    out = TFileData();
    return false;
}
