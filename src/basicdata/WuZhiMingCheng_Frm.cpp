/*
 * Configures the editor of J_WuZhiMingCheng, the same table the tool-name chooser reads. The
 * constructor passes the Definition from makeDefinition to DictionaryEditor and does nothing else.
 */
#include "basicdata/WuZhiMingCheng_Frm.h"

namespace {
// The reference query binds the key because the chooser writes BianHao into the register: a name
// with key 12 counts as used when a tool row holds 12.
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TWuZhiMingCheng_Form");
    d.caption = QStringLiteral("工具名称");
    d.table = QStringLiteral("J_WuZhiMingCheng");
    d.keyField = QStringLiteral("BianHao");
    d.nameField = QStringLiteral("WuZhiMingCheng");
    d.columns = {{QStringLiteral("BianHao"), QStringLiteral("物质编号"), 80},
                 {QStringLiteral("WuZhiMingCheng"), QStringLiteral("设备名称"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.hiddenFields = {QStringLiteral("WuZhiZhuangTai")};
    d.spacedCaptions = true;
    d.closeButton = false;
    d.emptyMessage = QStringLiteral("设备名称不能为空！");
    // Names may repeat here.
    d.references = {{QStringLiteral("SELECT 1 FROM D_BiaoZhunWuZhi WHERE WuZhiMingCheng = :v LIMIT 1"),
                     DictionaryEditor::Reference::Key}};
    d.referenceMessage = QStringLiteral("该设备名称已引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的要删除吗？");
    d.closeQuestion = QStringLiteral("数据已经更改,是/否保存？");
    // Only the tools register is listed, matching the single table queried for references.
    d.reloads = {{DictionaryNotifier::Register::Tools, QStringLiteral("ADOD_Lookup_WZMC")}};
    d.reloadAfterDelete = true;
    return d;
}
}

TWuZhiMingCheng_Form::TWuZhiMingCheng_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}
