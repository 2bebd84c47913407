#include "certificates/Modify_ZhengShuInfo_Frm.h"
#include "certificates/Add_ZhengShuInfo_Frm.h"
#include "platform/Prompt.h"

TModify_ZhengShuInfo_Form::TModify_ZhengShuInfo_Form(int key, const StandardHistory::Values &current, QWidget *parent)
    : CatalogRecordDialog(TAdd_ZhengShuInfo_Form::describe(true), key, current, parent)
{
}

bool ShowModifyCertificateDialog(int key, const StandardHistory::Values &current, QWidget *parent)
{
    TModify_ZhengShuInfo_Form dlg(key, current, parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
