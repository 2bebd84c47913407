/*
 * Configures the editor of J_JianDingDanWei. The constructor passes the Definition filled in by
 * makeDefinition straight to DictionaryEditor, so the columns, messages, reference queries and
 * register lookups are all decided here as data.
 */
#include "basicdata/JianDingDanWei_Frm.h"

namespace {
// The reference queries bind different values for one row: with key 7 and name A, the tools query
// gets 7 and the instruments query gets A. LIMIT 1 is enough because only the existence of a row
// matters.
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TJianDingDanWei_Form");
    d.caption = QStringLiteral("检定单位");
    d.table = QStringLiteral("J_JianDingDanWei");
    d.keyField = QStringLiteral("BianHao");
    d.nameField = QStringLiteral("MingCheng");
    d.columns = {{QStringLiteral("MingCheng"), QStringLiteral("单位名称"), 200},
                 {QStringLiteral("Address"), QStringLiteral("地址"), 200},
                 {QStringLiteral("ZipCode"), QStringLiteral("邮编"), 80},
                 {QStringLiteral("Tel"), QStringLiteral("电话/传真"), 120},
                 {QStringLiteral("LianXiRen"), QStringLiteral("联系人"), 100},
                 {QStringLiteral("LianXiRenTel"), QStringLiteral("联系电话"), 120},
                 {QStringLiteral("BeiZhu"), QStringLiteral("备注"), 200}};
    // JianMa has no grid column here, but the chooser over this table searches by it.
    d.hiddenFields = {QStringLiteral("JianMa")};
    d.emptyMessage = QStringLiteral("检定单位名称不能为空!");
    d.duplicateMessage = QStringLiteral("该检定单位已存在,请重新输入!");
    // Tools hold the key, instruments the name.
    d.references = {{QStringLiteral("SELECT 1 FROM D_BiaoZhunWuZhi WHERE JianDingBuMen = :v LIMIT 1"),
                     DictionaryEditor::Reference::Key},
                    {QStringLiteral("SELECT 1 FROM D_YiQiSheBei WHERE JianDingDanWei = :v LIMIT 1"),
                     DictionaryEditor::Reference::Name}};
    d.referenceMessage = QStringLiteral("该检定单位已被引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的删除吗?");
    d.closeQuestion = QStringLiteral("数据已更改,是/否要保存");
    // Both registers are listed because both hold values from this table.
    d.reloads = {{DictionaryNotifier::Register::Instrument, QStringLiteral("ADOD_Lookup_JDDW")},
                 {DictionaryNotifier::Register::Tools, QStringLiteral("ADOD_Lookup_JDDW")}};
    d.reloadAfterDelete = false;
    return d;
}
}

TJianDingDanWei_Form::TJianDingDanWei_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}
