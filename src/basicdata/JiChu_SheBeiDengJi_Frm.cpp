/*
 * Opens J_SheBeiDengJi in a plain grid editor; with no references defined, deleting a grade goes
 * straight to the base form, without a search for its uses.
 */
#include "basicdata/JiChu_SheBeiDengJi_Frm.h"

TJiChu_SheBeiDengJi_Form::TJiChu_SheBeiDengJi_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_SheBeiDengJi_Form"), QStringLiteral("仪器等级"),
                                      QStringLiteral("J_SheBeiDengJi"), QStringLiteral("BianHao"), QStringLiteral("SheBeiDengJi"),
                                      {{QStringLiteral("SheBeiDengJi"), QStringLiteral("仪器等级"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
