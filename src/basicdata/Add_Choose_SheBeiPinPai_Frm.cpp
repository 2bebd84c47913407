/*
 * Configures the shared quick-add dialog for brands: the typed name is buffered in sName, a string
 * field of size 100, and stored in the SheBeiPinPai column.
 */
#include "basicdata/Add_Choose_SheBeiPinPai_Frm.h"
#include "basicdata/Choose_SheBeiPinPai_Frm.h"

TAdd_Choose_SheBeiPinPai_Form::TAdd_Choose_SheBeiPinPai_Form(DataSet *list, QWidget *parent)
    : DictionaryQuickAdd(QStringLiteral("TAdd_Choose_SheBeiPinPai_Form"),
                         {QStringLiteral("仪器品牌"), QStringLiteral("sName"), 100, QStringLiteral("仪器品牌："),
                          QStringLiteral("SheBeiPinPai"), QStringLiteral("该仪器品牌已存在,请重新输入!")},
                         TChoose_SheBeiPinPai_Form::dictionaryTable(), list, parent)
{
}
