/*
 * Builds the storage-place editor out of one Definition and leaves loading, checking, deleting and
 * closing to DictionaryEditor. The public constructor uses the definition made here. The protected
 * one passes on whatever definition a derived window gives it, so that window can run over another
 * table with its own messages.
 */
#include "basicdata/FangZhiDiDian_Frm.h"

namespace {
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TFangZhiDiDian_Form");
    d.caption = QStringLiteral("存放位置");
    d.table = QStringLiteral("J_FangZhiDiDian");
    d.keyField = QStringLiteral("BianHao");
    d.nameField = QStringLiteral("FangZhiDiDian");
    d.columns = {{QStringLiteral("BianHao"), QStringLiteral("编号"), 80},
                 {QStringLiteral("FangZhiDiDian"), QStringLiteral("存放位置"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.emptyMessage = QStringLiteral("所处位置不能为空!");
    d.duplicateMessage = QStringLiteral("该所处位置已存在,请重新输入!");
    // Both statements bind the row's key, so renaming a place does not change the answer; a row
    // from either one is enough to refuse the deletion.
    d.references = {{QStringLiteral("SELECT 1 FROM D_BiaoZhunWuZhi WHERE FangZhiDiDian_ID = :v LIMIT 1"),
                     DictionaryEditor::Reference::Key},
                    {QStringLiteral("SELECT 1 FROM D_YiQiSheBei WHERE FangZhiDiDian_ID = :v LIMIT 1"),
                     DictionaryEditor::Reference::Key}};
    d.referenceMessage = QStringLiteral("该所处位置已被引用,不能删除!");
    d.deleteQuestion = QStringLiteral("真的要删除吗?");
    d.closeQuestion = QStringLiteral("数据已更改,是/否要保存?");
    // The registers' storage-place lists are not reloaded.
    return d;
}
}

TFangZhiDiDian_Form::TFangZhiDiDian_Form(QWidget *parent) : DictionaryEditor(makeDefinition(), parent) {}

TFangZhiDiDian_Form::TFangZhiDiDian_Form(const Definition &def, QWidget *parent) : DictionaryEditor(def, parent) {}
