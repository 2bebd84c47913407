/*
 * Supplies DictionaryQuickAdd with the labels, field name and duplicate message for 检定单位, on the
 * table that the matching chooser defines, and adds no behaviour of its own.
 */
#include "basicdata/Add_Choose_JianDingDanWei_Frm.h"
#include "basicdata/JianDingDanWei_Choose_Frm.h"

TAdd_Choose_JianDingDanWei_Form::TAdd_Choose_JianDingDanWei_Form(DataSet *list, QWidget *parent)
    : DictionaryQuickAdd(QStringLiteral("TAdd_Choose_JianDingDanWei_Form"),
                         {QStringLiteral("检定单位"), QStringLiteral("MingCheng"), 50, QStringLiteral("单位名称："),
                          QStringLiteral("MingCheng"), QStringLiteral("该检定单位已存在,请重新输入！")},
                         TJianDingDanWei_Choose_Form::dictionaryTable(), list, parent)
{
}
