#include "basicdata/JiChu_PeiShuDanWei_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_PeiShuDanWei_Form::TJiChu_PeiShuDanWei_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_PeiShuDanWei_Form"));
    setWindowTitle(QStringLiteral("管理部门"));
    const QList<DictColumn> columns = {
        {QStringLiteral("PeiShuDanWei"), QStringLiteral("管理部门"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_PeiShuDanWei"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
