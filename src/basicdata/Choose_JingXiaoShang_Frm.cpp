/*
 * Sets up the one-box chooser for dealers: sname is returned, and bianhao is both the second grid
 * column and the second column searched. Privilege 108 governs adding and deleting.
 */
#include "basicdata/Choose_JingXiaoShang_Frm.h"
#include "basicdata/Add_Choose_JingXiaoShang_Frm.h"
#include "platform/Prompt.h"

DictChoose::Table TChoose_JingXiaoShang_Form::dictionaryTable()
{
    return {QStringLiteral("J_JingXiaoShang"), QStringLiteral("id"), QStringLiteral("sname"), QStringLiteral("bianhao"), 108};
}

TChoose_JingXiaoShang_Form::TChoose_JingXiaoShang_Form(QWidget *parent)
    : DictionaryChooser(QStringLiteral("TChoose_JingXiaoShang_Form"), QStringLiteral("选择销售单位"), dictionaryTable(),
                        {{QStringLiteral("sname"), QStringLiteral("销售单位")}, {QStringLiteral("bianhao"), QStringLiteral("单位编号")}}, parent)
{
}

void TChoose_JingXiaoShang_Form::ShowAddDictItem()
{
    // The dialog lives on the stack and is gone once the modal run returns.
    TAdd_Choose_JingXiaoShang_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
