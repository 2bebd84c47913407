#pragma once
#include "basicdata/DictChoose_Shared.h"

// 生产厂家: the chooser over J_ChangJia.
class TChoose_ShengChanChangJia_Form : public TDict_Choose_Form {
    Q_OBJECT
public:
    explicit TChoose_ShengChanChangJia_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
