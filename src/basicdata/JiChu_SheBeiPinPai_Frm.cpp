#include "basicdata/JiChu_SheBeiPinPai_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_SheBeiPinPai_Form::TJiChu_SheBeiPinPai_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_SheBeiPinPai_Form"));
    setWindowTitle(QStringLiteral("仪器品牌"));
    const QList<DictColumn> columns = {
        {QStringLiteral("SheBeiPinPai"), QStringLiteral("仪器品牌"), 430},
        {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_SheBeiPinPai"), QStringLiteral("BianHao"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
