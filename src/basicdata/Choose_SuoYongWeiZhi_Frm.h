#pragma once
#include "basicdata/DictChoose_Shared.h"

// 使用位置: the chooser over J_SuoYongWeiZhi.
class TChoose_SuoYongWeiZhi_Form : public TDict_Choose_Form {
    Q_OBJECT
public:
    explicit TChoose_SuoYongWeiZhi_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
