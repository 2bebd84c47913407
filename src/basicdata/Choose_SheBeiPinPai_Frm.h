#pragma once
#include "basicdata/DictChoose_Shared.h"

// 仪器品牌: the chooser over J_SheBeiPinPai.
class TChoose_SheBeiPinPai_Form : public TDict_Choose_Form {
    Q_OBJECT
public:
    explicit TChoose_SheBeiPinPai_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
