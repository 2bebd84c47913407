/*
 * Configures the editor of J_WuZhiZhuangTai by passing the Definition from makeDefinition to
 * DictionaryEditor, with no code of its own beyond that.
 */
#include "basicdata/WuZhiZhuangTai_Frm.h"

namespace {
// Tools refer to a state by key, unlike instruments, which hold the name of theirs. Here a state
// with key 4 is in use when some tool row has ZhuangTai equal to 4, whatever the state is called.
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TWuZhiZhuangTai_Form");
    d.caption = QStringLiteral("工具状态");
    d.table = QStringLiteral("J_WuZhiZhuangTai");
    d.keyField = QStringLiteral("BianHao");
    d.nameField = QStringLiteral("WuZhiZhuangTai");
    d.columns = {{QStringLiteral("BianHao"), QStringLiteral("编号"), 80},
                 {QStringLiteral("WuZhiZhuangTai"), QStringLiteral("设备状态"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.spacedCaptions = true;
    d.closeButton = false;
    d.emptyMessage = QStringLiteral("设备状态不能为空！");
    // Names may repeat here.
    d.references = {{QStringLiteral("SELECT 1 FROM D_BiaoZhunWuZhi WHERE ZhuangTai = :v LIMIT 1"),
                     DictionaryEditor::Reference::Key}};
    d.referenceMessage = QStringLiteral("该设备状态已引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的要删除吗？");
    d.closeQuestion = QStringLiteral("数据已经更改,是/否保存？");
    d.reloads = {{DictionaryNotifier::Register::Tools, QStringLiteral("ADOD_WuZhiZhuangTai")}};
    d.reloadAfterDelete = true;
    return d;
}
}

TWuZhiZhuangTai_Form::TWuZhiZhuangTai_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}
