/*
 * Sets up the one-box chooser for storage places: FangZhiDiDian is the name returned, JianMa the
 * second column searched, and privilege 103 governs adding and deleting.
 */
#include "basicdata/Choose_CunFanWeiZi_Frm.h"
#include "basicdata/Add_Choose_CunFanWeiZi_Frm.h"
#include "platform/Prompt.h"

DictChoose::Table TChoose_CunFanWeiZi_Form::dictionaryTable()
{
    return {QStringLiteral("J_FangZhiDiDian"), QStringLiteral("BianHao"), QStringLiteral("FangZhiDiDian"), QStringLiteral("JianMa"), 103};
}

TChoose_CunFanWeiZi_Form::TChoose_CunFanWeiZi_Form(QWidget *parent)
    : DictionaryChooser(QStringLiteral("TChoose_CunFanWeiZi_Form"), QStringLiteral("选择存放位置"), dictionaryTable(),
                        {{QStringLiteral("FangZhiDiDian"), QStringLiteral("存放位置")}}, parent)
{
}

void TChoose_CunFanWeiZi_Form::ShowAddDictItem()
{
    // The dialog works on this chooser's own m_ds, so a stored name joins the displayed list.
    TAdd_Choose_CunFanWeiZi_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
