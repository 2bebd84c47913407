/*
 * Configures the editor of J_YiQiLeiBie. makeDefinition collects the table, messages, reference
 * query and lookup to reload, and the constructor forwards them to DictionaryEditor.
 */
#include "basicdata/YiQiLeiBie_Frm.h"

namespace {
// KeyAsText makes the reference query compare text with text: the category with key 5 is looked up
// as the string 5, in line with how the register stores it.
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TYiQiLeiBie_Form");
    d.caption = QStringLiteral("仪器类别");
    d.table = QStringLiteral("J_YiQiLeiBie");
    d.keyField = QStringLiteral("BianHao");
    d.nameField = QStringLiteral("YiQiLeiBie");
    // The key BianHao is left out of the columns, so the grid definition lists only name and
    // initials.
    d.columns = {{QStringLiteral("YiQiLeiBie"), QStringLiteral("仪器类别"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.spacedCaptions = true;
    d.closeButton = false;
    d.emptyMessage = QStringLiteral("仪器类别不能为空！");
    d.duplicateMessage = QStringLiteral("该仪器类别已存在,请重新输入!");
    // The instrument register keeps the category key as text.
    d.references = {{QStringLiteral("SELECT 1 FROM D_YiQiSheBei WHERE YiQiLeiBie = :v LIMIT 1"),
                     DictionaryEditor::Reference::KeyAsText}};
    d.referenceMessage = QStringLiteral("该仪器类别已引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的要删除吗？");
    d.closeQuestion = QStringLiteral("数据已经更改,是/否保存？");
    d.reloads = {{DictionaryNotifier::Register::Instrument, QStringLiteral("ADOD_YQLB")}};
    d.reloadAfterDelete = true;
    return d;
}
}

TYiQiLeiBie_Form::TYiQiLeiBie_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}
