/*
 * Sets up the one-box chooser for brands: SheBeiPinPai is the name returned, JianMa is searched
 * but not shown, and privilege 104 governs adding and deleting.
 */
#include "basicdata/Choose_SheBeiPinPai_Frm.h"
#include "basicdata/Add_Choose_SheBeiPinPai_Frm.h"
#include "platform/Prompt.h"

DictChoose::Table TChoose_SheBeiPinPai_Form::dictionaryTable()
{
    return {QStringLiteral("J_SheBeiPinPai"), QStringLiteral("BianHao"), QStringLiteral("SheBeiPinPai"), QStringLiteral("JianMa"), 104};
}

TChoose_SheBeiPinPai_Form::TChoose_SheBeiPinPai_Form(QWidget *parent)
    : DictionaryChooser(QStringLiteral("TChoose_SheBeiPinPai_Form"), QStringLiteral("选择仪器品牌"), dictionaryTable(),
                        {{QStringLiteral("SheBeiPinPai"), QStringLiteral("仪器品牌")}}, parent)
{
}

void TChoose_SheBeiPinPai_Form::ShowAddDictItem()
{
    // Sharing m_ds lets the dialog append straight to the list that this chooser displays.
    TAdd_Choose_SheBeiPinPai_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
