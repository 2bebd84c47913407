#include "basicdata/JiChu_JingXiaoShang_Frm.h"
#include "basicdata/DictEditor_Frm.h"

TJiChu_JingXiaoShang_Form::TJiChu_JingXiaoShang_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_JingXiaoShang_Form"));
    setWindowTitle(QStringLiteral("销售单位"));
    const QList<DictColumn> columns = {
        {QStringLiteral("bianhao"), QStringLiteral("编号"), 80},
        {QStringLiteral("sname"), QStringLiteral("单位名称"), 300},
        {QStringLiteral("Address"), QStringLiteral("地址"), 200},
        {QStringLiteral("ZipCode"), QStringLiteral("邮编"), 100},
        {QStringLiteral("Tel"), QStringLiteral("电话/传真"), 150},
        {QStringLiteral("LianXiRen"), QStringLiteral("联系人"), 100},
        {QStringLiteral("LianXiRenTel"), QStringLiteral("联系电话"), 100},
        {QStringLiteral("BeiZhu"), QStringLiteral("备注"), 200}};
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_JingXiaoShang"), QStringLiteral("id"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
