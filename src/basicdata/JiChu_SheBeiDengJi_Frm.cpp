#include "basicdata/JiChu_SheBeiDengJi_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_SheBeiDengJi_Form::TJiChu_SheBeiDengJi_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_SheBeiDengJi_Form"));
    setWindowTitle(QStringLiteral("仪器等级"));
    const QList<DictColumn> columns = {
        {QStringLiteral("SheBeiDengJi"), QStringLiteral("仪器等级"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_SheBeiDengJi"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
