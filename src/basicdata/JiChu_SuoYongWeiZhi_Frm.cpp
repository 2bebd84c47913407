/*
 * Binds DictionaryEditor to J_SuoYongWeiZhi through gridDefinition. The key BianHao is passed
 * apart from the two columns, name and initials, and the constructor body adds nothing to that
 * definition.
 */
#include "basicdata/JiChu_SuoYongWeiZhi_Frm.h"

TJiChu_SuoYongWeiZhi_Form::TJiChu_SuoYongWeiZhi_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_SuoYongWeiZhi_Form"), QStringLiteral("使用位置"),
                                      QStringLiteral("J_SuoYongWeiZhi"), QStringLiteral("BianHao"), QStringLiteral("SuoYongWeiZhi"),
                                      {{QStringLiteral("SuoYongWeiZhi"), QStringLiteral("使用位置"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
