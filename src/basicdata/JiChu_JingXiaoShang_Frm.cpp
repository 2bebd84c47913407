/*
 * Opens the dealers' table in a plain grid editor, with the manufacturers' column list under
 * another name title; a change to firmColumns alters both windows.
 */
#include "basicdata/JiChu_JingXiaoShang_Frm.h"
#include "basicdata/JiChu_ChangJia_Frm.h"

TJiChu_JingXiaoShang_Form::TJiChu_JingXiaoShang_Form(QWidget *parent)
    : DictionaryEditor(gridDefinition(QStringLiteral("TJiChu_JingXiaoShang_Form"), QStringLiteral("销售单位"),
                                      QStringLiteral("J_JingXiaoShang"), QStringLiteral("id"), QStringLiteral("sname"),
                                      TJiChu_ChangJia_Form::firmColumns(QStringLiteral("单位名称"))),
                       parent)
{
}
