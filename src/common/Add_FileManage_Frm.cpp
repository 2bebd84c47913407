#include "common/Add_FileManage_Frm.h"
#include <QLineEdit>

TAdd_FileManage_Form::TAdd_FileManage_Form(const FileTable &table, const QVariant &owner, QWidget *parent)
    : AddFileDialog(table, owner, parent)
{
    setObjectName(QStringLiteral("TAdd_FileManage_Form"));
    Ed_FileName()->setReadOnly(false);
}
