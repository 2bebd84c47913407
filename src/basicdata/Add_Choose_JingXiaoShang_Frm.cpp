/*
 * Extends the quick-add dialog with a second input, the unit code, which fillRow copies into the
 * new row beside the name. The public constructor delegates to the protected one, through which a
 * derived dialog can reuse the same inputs with another class name, message and table.
 */
#include "basicdata/Add_Choose_JingXiaoShang_Frm.h"
#include "basicdata/Choose_JingXiaoShang_Frm.h"
#include "data/DataSet.h"
#include "data/RecordBuffer.h"

TAdd_Choose_JingXiaoShang_Form::TAdd_Choose_JingXiaoShang_Form(DataSet *list, QWidget *parent)
    : TAdd_Choose_JingXiaoShang_Form(QStringLiteral("TAdd_Choose_JingXiaoShang_Form"), QStringLiteral("销售单位"),
                                     QStringLiteral("该销售单位已存在,请重新输入!"),
                                     TChoose_JingXiaoShang_Form::dictionaryTable(), list, parent)
{
}

TAdd_Choose_JingXiaoShang_Form::TAdd_Choose_JingXiaoShang_Form(const QString &className, const QString &dictName,
                                                               const QString &duplicateMessage,
                                                               const DictChoose::Table &table, DataSet *list,
                                                               QWidget *parent)
    : DictionaryQuickAdd(className,
                         {dictName, QStringLiteral("sName"), 100, QStringLiteral("单位名称："), QStringLiteral("sname"),
                          duplicateMessage},
                         table, list, parent)
{
    // The field has to exist in m_info before the editor below refers to it by name.
    m_info->addField(QStringLiteral("sBianHao"), FieldType::String, 50);
    m_info->clear();
    m_code = addLineEditor(QStringLiteral("cxDBTxt_BianHao"), QStringLiteral("单位编号："), QStringLiteral("sBianHao"), 1);
}

void TAdd_Choose_JingXiaoShang_Form::fillRow(DataSet &row)
{
    DictionaryQuickAdd::fillRow(row);
    // The record calls the field sBianHao, the table column is bianhao. Outer blanks are cut, so "
    // A1 " is stored as "A1", and a code left blank becomes an empty string.
    row.setValue(QStringLiteral("bianhao"), m_info->value(QStringLiteral("sBianHao")).toString().trimmed());
}
