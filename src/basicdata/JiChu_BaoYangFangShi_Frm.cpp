/*
 * Opens J_BaoYangFangShi in a plain grid editor; gridDefinition leaves messages, references and
 * questions empty, so no name check is installed and deleting and closing follow the base form.
 */
#include "basicdata/JiChu_BaoYangFangShi_Frm.h"

TJiChu_BaoYangFangShi_Form::TJiChu_BaoYangFangShi_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_BaoYangFangShi_Form"), QStringLiteral("保养类型"),
                                      QStringLiteral("J_BaoYangFangShi"), QStringLiteral("BianHao"), QStringLiteral("BaoYangFangShi"),
                                      {{QStringLiteral("BaoYangFangShi"), QStringLiteral("保养类型"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
