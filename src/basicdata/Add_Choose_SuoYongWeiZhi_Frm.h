#pragma once
#include "basicdata/DictChoose_Shared.h"

// Quick-add of one 使用位置 into the open chooser's list.
class TAdd_Choose_SuoYongWeiZhi_Form : public TAdd_Dict_Form {
    Q_OBJECT
public:
    explicit TAdd_Choose_SuoYongWeiZhi_Form(DataSet *list, QWidget *parent = nullptr);
};
