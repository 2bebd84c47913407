/*
 * Configures the editor of J_ShiYongBuMen, the department table shared by the tools and instrument
 * registers. makeDefinition gathers the settings and the constructor hands them to
 * DictionaryEditor unchanged.
 */
#include "basicdata/ShiYongBuMen_Frm.h"

namespace {
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TShiYongBuMen_Form");
    d.caption = QStringLiteral("部门信息");
    d.table = QStringLiteral("J_ShiYongBuMen");
    // The key and name fields of this table are BuMenBianHao and BuMenMingCheng, not the BianHao
    // used as key by the other dictionaries, so a definition copied from one of those needs both
    // changed.
    d.keyField = QStringLiteral("BuMenBianHao");
    d.nameField = QStringLiteral("BuMenMingCheng");
    d.columns = {{QStringLiteral("BuMenBianHao"), QStringLiteral("部门编号"), 80},
                 {QStringLiteral("BuMenMingCheng"), QStringLiteral("部门名称"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.emptyMessage = QStringLiteral("部门名称不能为空!");
    d.duplicateMessage = QStringLiteral("该使用部门已存在,请重新输入!");
    // Tools hold the key, instruments the name.
    d.references = {{QStringLiteral("SELECT 1 FROM D_BiaoZhunWuZhi WHERE ShiYongBuMen = :v LIMIT 1"),
                     DictionaryEditor::Reference::Key},
                    {QStringLiteral("SELECT 1 FROM D_YiQiSheBei WHERE ShiYouBuMen = :v LIMIT 1"),
                     DictionaryEditor::Reference::Name}};
    d.referenceMessage = QStringLiteral("该使用部门已被引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的要删除吗?");
    d.closeQuestion = QStringLiteral("数据已更改,是/否保存?");
    // One entry for each register queried above, since a changed department affects the lookups of
    // both.
    d.reloads = {{DictionaryNotifier::Register::Instrument, QStringLiteral("ADOD_UseDeparment")},
                 {DictionaryNotifier::Register::Tools, QStringLiteral("ADOD_UseDeparment")}};
    d.reloadAfterDelete = true;
    return d;
}
}

TShiYongBuMen_Form::TShiYongBuMen_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}
