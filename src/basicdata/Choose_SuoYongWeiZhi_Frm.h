/*
 * Chooser and quick-add dialog take table, key and columns from the one static description
 * declared here.
 */
#pragma once
#include "basicdata/DictionaryChooser.h"

// 使用位置: the chooser over J_SuoYongWeiZhi.
class TChoose_SuoYongWeiZhi_Form : public DictionaryChooser {
    Q_OBJECT
public:
    explicit TChoose_SuoYongWeiZhi_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
