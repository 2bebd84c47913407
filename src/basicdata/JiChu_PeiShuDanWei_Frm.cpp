/*
 * Opens J_PeiShuDanWei in a plain grid editor without name checks; rows are ordered by BianHao,
 * which is loaded as the key but is not a grid column.
 */
#include "basicdata/JiChu_PeiShuDanWei_Frm.h"

TJiChu_PeiShuDanWei_Form::TJiChu_PeiShuDanWei_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_PeiShuDanWei_Form"), QStringLiteral("管理部门"),
                                      QStringLiteral("J_PeiShuDanWei"), QStringLiteral("BianHao"), QStringLiteral("PeiShuDanWei"),
                                      {{QStringLiteral("PeiShuDanWei"), QStringLiteral("管理部门"), 430},
                                       {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}}),
                       parent)
{
}
