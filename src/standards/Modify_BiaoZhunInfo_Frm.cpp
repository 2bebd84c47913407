/*
 * Edits an existing standard in the form that TAdd_BiaoZhunInfo_Form::describe(true) lays out,
 * starting from the values passed in; ShowModifyStandardDialog reports true only for an accepted
 * dialog.
 */
#include "standards/Modify_BiaoZhunInfo_Frm.h"
#include "platform/Prompt.h"
#include "standards/Add_BiaoZhunInfo_Frm.h"

TModify_BiaoZhunInfo_Form::TModify_BiaoZhunInfo_Form(int key, const StandardHistory::Values &current, QWidget *parent)
    : CatalogRecordDialog(TAdd_BiaoZhunInfo_Form::describe(true), key, current, parent)
{
}

bool ShowModifyStandardDialog(int key, const StandardHistory::Values &current, QWidget *parent)
{
    TModify_BiaoZhunInfo_Form dlg(key, current, parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
