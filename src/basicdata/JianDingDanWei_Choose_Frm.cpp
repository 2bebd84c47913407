/*
 * Lets the user pick a calibration body through TwoBoxDictionaryChooser; this class supplies the
 * table description, a single name column and the add dialog.
 */
#include "basicdata/JianDingDanWei_Choose_Frm.h"
#include "basicdata/Add_Choose_JianDingDanWei_Frm.h"
#include "platform/Prompt.h"

// Static, so the constructor can call it while the base class is still being built.
DictChoose::Table TJianDingDanWei_Choose_Form::dictionaryTable()
{
    return {QStringLiteral("J_JianDingDanWei"), QStringLiteral("BianHao"), QStringLiteral("MingCheng"), QStringLiteral("JianMa"), 108};
}

TJianDingDanWei_Choose_Form::TJianDingDanWei_Choose_Form(QWidget *parent)
    : TwoBoxDictionaryChooser(QStringLiteral("TJianDingDanWei_Choose_Form"), QStringLiteral("选择检定单位"), QStringLiteral("DBG_Choose"),
                              dictionaryTable(), {{QStringLiteral("MingCheng"), QStringLiteral("检定单位")}},
                              QStringLiteral("BianHao"), parent)
{
}

void TJianDingDanWei_Choose_Form::ShowAddDictItem()
{
    // Takes the chooser's own m_ds, so adding and choosing work on one dataset.
    TAdd_Choose_JianDingDanWei_Form dlg(m_ds, this);
    Prompt::current()->execDialog(&dlg);
}
