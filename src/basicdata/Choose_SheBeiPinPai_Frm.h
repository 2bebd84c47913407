/*
 * The quick-add dialog reads the same static table description, so both name one table and one
 * privilege.
 */
#pragma once
#include "basicdata/DictionaryChooser.h"

// 仪器品牌: the chooser over J_SheBeiPinPai.
class TChoose_SheBeiPinPai_Form : public DictionaryChooser {
    Q_OBJECT
public:
    explicit TChoose_SheBeiPinPai_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
