/*
 * Sets up the one-box chooser for places of use: SuoYongWeiZhi is the name returned, JianMa is
 * searched but not shown, and privilege 104 governs adding and deleting.
 */
#include "basicdata/Choose_SuoYongWeiZhi_Frm.h"
#include "basicdata/Add_Choose_SuoYongWeiZhi_Frm.h"
#include "platform/Prompt.h"

DictChoose::Table TChoose_SuoYongWeiZhi_Form::dictionaryTable()
{
    return {QStringLiteral("J_SuoYongWeiZhi"), QStringLiteral("BianHao"), QStringLiteral("SuoYongWeiZhi"), QStringLiteral("JianMa"), 104};
}

TChoose_SuoYongWeiZhi_Form::TChoose_SuoYongWeiZhi_Form(QWidget *parent)
    : DictionaryChooser(QStringLiteral("TChoose_SuoYongWeiZhi_Form"), QStringLiteral("选择使用位置"), dictionaryTable(),
                        {{QStringLiteral("SuoYongWeiZhi"), QStringLiteral("使用位置")}}, parent)
{
}

void TChoose_SuoYongWeiZhi_Form::ShowAddDictItem()
{
    // The new row is appended to m_ds, the dataset behind this chooser's grid.
    TAdd_Choose_SuoYongWeiZhi_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
