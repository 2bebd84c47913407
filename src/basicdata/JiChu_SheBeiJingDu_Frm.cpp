/*
 * Opens J_SheBeiJingDu in a plain grid editor; with no close question defined, leaving with
 * unsaved input is handled by the base form's own close query.
 */
#include "basicdata/JiChu_SheBeiJingDu_Frm.h"

TJiChu_SheBeiJingDu_Form::TJiChu_SheBeiJingDu_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_SheBeiJingDu_Form"), QStringLiteral("仪器精度"),
                                      QStringLiteral("J_SheBeiJingDu"), QStringLiteral("BianHao"), QStringLiteral("SheBeiJingDu"),
                                      {{QStringLiteral("SheBeiJingDu"), QStringLiteral("仪器精度"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
