/*
 * Supplies DictionaryEditor with the settings for J_SheBeiPinPai: its key, its name field and two
 * grid columns. BianHao is passed as the key but is not one of the columns.
 */
#include "basicdata/JiChu_SheBeiPinPai_Frm.h"

TJiChu_SheBeiPinPai_Form::TJiChu_SheBeiPinPai_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_SheBeiPinPai_Form"), QStringLiteral("仪器品牌"),
                                      QStringLiteral("J_SheBeiPinPai"), QStringLiteral("BianHao"), QStringLiteral("SheBeiPinPai"),
                                      {{QStringLiteral("SheBeiPinPai"), QStringLiteral("仪器品牌"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
