/*
 * Supplies DictionaryQuickAdd with the labels, field names and duplicate message for 存放位置, and
 * takes the table from the matching chooser so that both use the same one.
 */
#include "basicdata/Add_Choose_CunFanWeiZi_Frm.h"
#include "basicdata/Choose_CunFanWeiZi_Frm.h"

TAdd_Choose_CunFanWeiZi_Form::TAdd_Choose_CunFanWeiZi_Form(DataSet *list, QWidget *parent)
    : DictionaryQuickAdd(QStringLiteral("TAdd_Choose_CunFanWeiZi_Form"),
                         {QStringLiteral("存放位置"), QStringLiteral("sName"), 50, QStringLiteral("存放位置："),
                          QStringLiteral("FangZhiDiDian"), QStringLiteral("该存放位置已存在,请重新输入!")},
                         TChoose_CunFanWeiZi_Form::dictionaryTable(), list, parent)
{
}
