#include "basicdata/JiChu_JingXiaoShang_Frm.h"
#include "basicdata/DictEditor_Frm.h"
#include "basicdata/JiChu_ChangJia_Frm.h"

TJiChu_JingXiaoShang_Form::TJiChu_JingXiaoShang_Form(QWidget *parent) : TJiChu_Base_Form(parent)
{
    setObjectName(QStringLiteral("TJiChu_JingXiaoShang_Form"));
    setWindowTitle(QStringLiteral("销售单位"));
    // The manufacturers' columns.
    const QList<DictColumn> columns = TJiChu_ChangJia_Form::firmColumns(QStringLiteral("单位名称"));
    SetUpDictionaryTable(DSet_Edit(), DBG_Edit(), QStringLiteral("J_JingXiaoShang"), QStringLiteral("id"), columns);
    FormCreate();
    ApplyColumnWidths(DBG_Edit(), columns);
}
