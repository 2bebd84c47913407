/*
 * Configures the shared quick-add dialog for places of use: the input is buffered under sName and
 * goes into the SuoYongWeiZhi column of the chooser's list.
 */
#include "basicdata/Add_Choose_SuoYongWeiZhi_Frm.h"
#include "basicdata/Choose_SuoYongWeiZhi_Frm.h"

TAdd_Choose_SuoYongWeiZhi_Form::TAdd_Choose_SuoYongWeiZhi_Form(DataSet *list, QWidget *parent)
    : DictionaryQuickAdd(QStringLiteral("TAdd_Choose_SuoYongWeiZhi_Form"),
                         {QStringLiteral("使用位置"), QStringLiteral("sName"), 100, QStringLiteral("使用位置："),
                          QStringLiteral("SuoYongWeiZhi"), QStringLiteral("该使用位置已存在,请重新输入!")},
                         TChoose_SuoYongWeiZhi_Form::dictionaryTable(), list, parent)
{
}
