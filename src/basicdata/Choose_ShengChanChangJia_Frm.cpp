/*
 * Sets up the one-box chooser for manufacturers: it has the same column layout as the dealers, but
 * reads J_ChangJia and uses privilege 109. The user code bianhao is shown and searched alongside
 * the name.
 */
#include "basicdata/Choose_ShengChanChangJia_Frm.h"
#include "basicdata/Add_Choose_ShengChanChangJia_Frm.h"
#include "platform/Prompt.h"

DictChoose::Table TChoose_ShengChanChangJia_Form::dictionaryTable()
{
    return {QStringLiteral("J_ChangJia"), QStringLiteral("id"), QStringLiteral("sname"), QStringLiteral("bianhao"), 109};
}

TChoose_ShengChanChangJia_Form::TChoose_ShengChanChangJia_Form(QWidget *parent)
    : DictionaryChooser(QStringLiteral("TChoose_ShengChanChangJia_Form"), QStringLiteral("选择生产厂家"), dictionaryTable(),
                        {{QStringLiteral("sname"), QStringLiteral("生产厂家")}, {QStringLiteral("bianhao"), QStringLiteral("厂家编号")}}, parent)
{
}

void TChoose_ShengChanChangJia_Form::ShowAddDictItem()
{
    // The dialog gets this chooser's dataset, so new manufacturers are appended to the open list.
    TAdd_Choose_ShengChanChangJia_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
