#pragma once
#include "basicdata/DictionaryChooser.h"

// Quick-add of one dealer (name and user code) into the open chooser's list.
class TAdd_Choose_JingXiaoShang_Form : public DictionaryQuickAdd {
    Q_OBJECT
public:
    explicit TAdd_Choose_JingXiaoShang_Form(DataSet *list, QWidget *parent = nullptr);
    QLineEdit *cxDBTxt_BianHao() const { return m_code; }

protected:
    // The manufacturers' dialog: the same fields and labels over another table.
    TAdd_Choose_JingXiaoShang_Form(const QString &className, const QString &dictName, const QString &duplicateMessage,
                                   const DictChoose::Table &table, DataSet *list, QWidget *parent);
    void fillRow(DataSet &row) override;

    QLineEdit *m_code;
};
