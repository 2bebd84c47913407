#include "basicdata/JiChu_SheBeiJingDu_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_SheBeiJingDu_Form::TJiChu_SheBeiJingDu_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_SheBeiJingDu_Form"));
    setWindowTitle(QStringLiteral("仪器精度"));
    const QList<DictColumn> columns = {
        {QStringLiteral("SheBeiJingDu"), QStringLiteral("仪器精度"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_SheBeiJingDu"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
