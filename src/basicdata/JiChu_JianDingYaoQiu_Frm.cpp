/*
 * Opens J_JianDingYaoQiu in a plain grid editor that shows the requirement and its short code;
 * BianHao is loaded as the key but not shown, as it is not among the columns.
 */
#include "basicdata/JiChu_JianDingYaoQiu_Frm.h"

TJiChu_JianDingYaoQiu_Form::TJiChu_JianDingYaoQiu_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_JianDingYaoQiu_Form"), QStringLiteral("检定要求"),
                                      QStringLiteral("J_JianDingYaoQiu"), QStringLiteral("BianHao"), QStringLiteral("JianDingYaoQiu"),
                                      {{QStringLiteral("JianDingYaoQiu"), QStringLiteral("检定要求"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
