/*
 * Describes the form for one standard's data and opens it to add new standards. describe() builds
 * the Spec that CatalogRecordDialog works from, and the edit dialog uses the same function, so a
 * field changed here changes in both. The constructor passes the add variant to the base class,
 * and ShowAddStandardDialog runs the dialog and hands back a key.
 */
#include "standards/Add_BiaoZhunInfo_Frm.h"
#include "platform/Prompt.h"

// The edit flag selects only the class name and the caption; fields, texts and the right are
// common to both variants.
CatalogRecordDialog::Spec TAdd_BiaoZhunInfo_Form::describe(bool edit)
{
    using RecordPage::Editor;
    Spec s;
    s.className = edit ? QStringLiteral("TModify_BiaoZhunInfo_Form") : QStringLiteral("TAdd_BiaoZhunInfo_Form");
    s.caption = edit ? QStringLiteral("修改标准信息") : QStringLiteral("新增标准信息");
    s.tables = StandardHistory::standards();
    s.nameColumn = QStringLiteral("BiaoZhunName");
    s.nameCaption = QStringLiteral("标准名称：");
    s.page = {{"GroupBox_Info",
               {{{"英文名称：", "EnglishName", Editor::Line, 3}},
                {{"标 准 号：", "BiaoZhunBianHao"}, {"内部编号：", "WithinNumber"}},
                {{"标准状态：", "TechnicStandardState"}, {"代替标准：", "ReplaceNumber"}},
                {{"发布日期：", "IssuanceDate", Editor::Date}, {"实施日期：", "ActualizeDate", Editor::Date}},
                {{"归口单位：", "ReturnedUnits", Editor::Line, 3}},
                {{"备 案 号：", "BeiAnHao"}, {"备案单位：", "FaZhengDanWei"}},
                {{"备案日期：", "FaZhengRiQi", Editor::Date}, {"有效日期：", "YouXiaoRiQi", Editor::Date}},
                {{"备　　注：", "BeiZhu", Editor::Memo, 3}}}}};
    // Object names come from the column name and a prefix: EnglishName becomes
    // cxDBTxt_EnglishName, and in the next loop IssuanceDate becomes DBDate_IssuanceDate.
    for (const char *c : {"EnglishName", "BiaoZhunBianHao", "WithinNumber", "TechnicStandardState", "ReplaceNumber",
                          "ReturnedUnits", "BeiAnHao", "FaZhengDanWei"})
        s.objectNames.insert(QString::fromLatin1(c), QStringLiteral("cxDBTxt_") + QLatin1String(c));
    for (const char *c : {"IssuanceDate", "ActualizeDate", "FaZhengRiQi", "YouXiaoRiQi"})
        s.objectNames.insert(QString::fromLatin1(c), QStringLiteral("DBDate_") + QLatin1String(c));
    // The memo's object name does not follow its column name, so it is set by hand.
    s.objectNames.insert(QStringLiteral("BeiZhu"), QStringLiteral("cxDBMemo_Remark"));
    s.emptyNameText = QStringLiteral("请输入标准名称！");
    s.filingQuestion = QStringLiteral("是新备案回来的标准吗？");
    s.editRight = 60102;
    return s;
}

TAdd_BiaoZhunInfo_Form::TAdd_BiaoZhunInfo_Form(int categoryId, QWidget *parent)
    : CatalogRecordDialog(describe(false), categoryId, parent)
{
}

int ShowAddStandardDialog(int categoryId, QWidget *parent)
{
    TAdd_BiaoZhunInfo_Form dlg(categoryId, parent);
    // The dialog's result is ignored because saving does not close it: after saving keys 17 and 18
    // and then cancelling, the caller still gets 18.
    Prompt::current()->execDialog(&dlg);
    return dlg.lastSavedKey();
}
