#pragma once
#include "basicdata/DictionaryChooser.h"

// Quick-add of one 使用位置 into the open chooser's list.
class TAdd_Choose_SuoYongWeiZhi_Form : public DictionaryQuickAdd {
    Q_OBJECT
public:
    explicit TAdd_Choose_SuoYongWeiZhi_Form(DataSet *list, QWidget *parent = nullptr);
};
