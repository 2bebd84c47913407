/*
 * Turns the dealer quick-add dialog into the manufacturer one by handing its constructor another
 * dictionary name, duplicate message and table description; no behaviour is added here.
 */
#include "basicdata/Add_Choose_ShengChanChangJia_Frm.h"
#include "basicdata/Choose_ShengChanChangJia_Frm.h"

TAdd_Choose_ShengChanChangJia_Form::TAdd_Choose_ShengChanChangJia_Form(DataSet *list, QWidget *parent)
    : TAdd_Choose_JingXiaoShang_Form(QStringLiteral("TAdd_Choose_ShengChanChangJia_Form"), QStringLiteral("生产厂家"),
                                     QStringLiteral("该生产厂家已存在,请重新输入!"),
                                     TChoose_ShengChanChangJia_Form::dictionaryTable(), list, parent)
{
}
