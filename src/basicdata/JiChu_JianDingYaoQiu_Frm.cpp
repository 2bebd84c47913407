#include "basicdata/JiChu_JianDingYaoQiu_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_JianDingYaoQiu_Form::TJiChu_JianDingYaoQiu_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_JianDingYaoQiu_Form"));
    setWindowTitle(QStringLiteral("检定要求"));
    const QList<DictColumn> columns = {
        {QStringLiteral("JianDingYaoQiu"), QStringLiteral("检定要求"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_JianDingYaoQiu"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
