/*
 * Lets the user pick an instrument name from J_SheBeiMingCheng through TwoBoxDictionaryChooser,
 * adding only the table description, one visible column and the dialog for new names.
 */
#include "basicdata/SheBeiMingCheng_Choose_Frm.h"
#include "basicdata/Add_Choose_SheBeiMingCheng_Frm.h"
#include "platform/Prompt.h"

// Needs no object, which lets the constructor use the result as a base class argument.
DictChoose::Table TSheBeiMingCheng_Choose_Form::dictionaryTable()
{
    return {QStringLiteral("J_SheBeiMingCheng"), QStringLiteral("BianHao"), QStringLiteral("SheBeiMingCheng"), QStringLiteral("JianMa"), 101};
}

TSheBeiMingCheng_Choose_Form::TSheBeiMingCheng_Choose_Form(QWidget *parent)
    : TwoBoxDictionaryChooser(QStringLiteral("TSheBeiMingCheng_Choose_Form"), QStringLiteral("选择仪器名称"), QStringLiteral("DBG_SheBei"),
                              dictionaryTable(), {{QStringLiteral("SheBeiMingCheng"), QStringLiteral("仪器名称")}},
                              QStringLiteral("SheBeiMingCheng"), parent)
{
}

void TSheBeiMingCheng_Choose_Form::ShowAddDictItem()
{
    // Built on the chooser's m_ds and destroyed on return, so it must not be kept after
    // execDialog.
    TAdd_Choose_SheBeiMingCheng_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
