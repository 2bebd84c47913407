#include "basicdata/JiChu_JieYongRen_Frm.h"

namespace {
DictionaryEditor::Definition makeDefinition()
{
    DictionaryEditor::Definition d;
    d.className = QStringLiteral("TJiChu_JieYongRen_Form");
    d.caption = QStringLiteral("人员管理");
    d.table = QStringLiteral("J_JieYongRen");
    d.keyField = QStringLiteral("BianHao");
    // The person's name lives in a column named like the storage place's.
    d.nameField = QStringLiteral("FangZhiDiDian");
    d.columns = {{QStringLiteral("BianHao"), QStringLiteral("编号"), 80},
                 {QStringLiteral("FangZhiDiDian"), QStringLiteral("人员名称"), 200},
                 {QStringLiteral("JianMa"), QStringLiteral("简码"), 100}};
    d.emptyMessage = QStringLiteral("人员名称不能为空!");
    d.duplicateMessage = QStringLiteral("该人员已存在,请重新输入!");
    // Borrowers are stored as text: no register row keeps a person from deletion.
    d.deleteQuestion = QStringLiteral("真的要删除吗?");
    d.closeQuestion = QStringLiteral("数据已更改,是/否要保存?");
    return d;
}
}

TJiChu_JieYongRen_Form::TJiChu_JieYongRen_Form(QWidget *parent) : TFangZhiDiDian_Form(makeDefinition(), parent) {}
