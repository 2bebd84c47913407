#include "basicdata/JiChu_SuoYongWeiZhi_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_SuoYongWeiZhi_Form::TJiChu_SuoYongWeiZhi_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_SuoYongWeiZhi_Form"));
    setWindowTitle(QStringLiteral("使用位置"));
    const QList<DictColumn> columns = {
        {QStringLiteral("SuoYongWeiZhi"), QStringLiteral("使用位置"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_SuoYongWeiZhi"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
