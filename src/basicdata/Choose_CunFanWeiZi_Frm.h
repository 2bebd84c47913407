#pragma once
#include "basicdata/DictChoose_Shared.h"

// 存放位置: the chooser over J_FangZhiDiDian.
class TChoose_CunFanWeiZi_Form : public TDict_Choose_Form {
    Q_OBJECT
public:
    explicit TChoose_CunFanWeiZi_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
