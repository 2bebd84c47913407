#include "basicdata/JiChu_BaoYangFangShi_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_BaoYangFangShi_Form::TJiChu_BaoYangFangShi_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_BaoYangFangShi_Form"));
    setWindowTitle(QStringLiteral("保养类型"));
    const QList<DictColumn> columns = {
        {QStringLiteral("BaoYangFangShi"), QStringLiteral("保养类型"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_BaoYangFangShi"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
