#pragma once
#include "basicdata/DictChoose_Shared.h"

// Quick-add of one 仪器品牌 into the open chooser's list.
class TAdd_Choose_SheBeiPinPai_Form : public TAdd_Dict_Form {
    Q_OBJECT
public:
    explicit TAdd_Choose_SheBeiPinPai_Form(DataSet *list, QWidget *parent = nullptr);
};
