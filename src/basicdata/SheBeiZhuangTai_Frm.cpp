/*
 * Configures the editor of J_SheBeiZhuangTai. All settings sit in the Definition that
 * makeDefinition returns, and the constructor only forwards it to DictionaryEditor.
 */
#include "basicdata/SheBeiZhuangTai_Frm.h"

namespace {
// Kept in an unnamed namespace because other editors define a function with the same name and
// signature.
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TSheBeiZhuangTai_Form");
    d.caption = QStringLiteral("仪器状态");
    d.table = QStringLiteral("J_SheBeiZhuangTai");
    d.keyField = QStringLiteral("BianHao");
    d.nameField = QStringLiteral("SheBeiZhuangTai");
    d.columns = {{QStringLiteral("BianHao"), QStringLiteral("编号"), 80},
                 {QStringLiteral("SheBeiZhuangTai"), QStringLiteral("仪器状态"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.emptyMessage = QStringLiteral("仪器状态不能为空!");
    d.duplicateMessage = QStringLiteral("该仪器状态已存在,请重新输入!");
    // Instruments store the state's name, so a state with key 3 and name A is looked up as A, not
    // 3.
    d.references = {{QStringLiteral("SELECT 1 FROM D_YiQiSheBei WHERE SheBeiZhuangTai = :v LIMIT 1"),
                     DictionaryEditor::Reference::Name}};
    d.referenceMessage = QStringLiteral("该仪器状态已被引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的要删除吗？");
    d.closeQuestion = QStringLiteral("数据已更改,是/否保存?");
    d.reloads = {{DictionaryNotifier::Register::Instrument, QStringLiteral("ADOD_SBZT")}};
    d.reloadAfterDelete = true;
    return d;
}
}

TSheBeiZhuangTai_Form::TSheBeiZhuangTai_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}
