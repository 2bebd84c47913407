#pragma once
#include "basicdata/DictionaryChooser.h"

// Quick-add of one 存放位置 into the open chooser's list.
class TAdd_Choose_CunFanWeiZi_Form : public DictionaryQuickAdd {
    Q_OBJECT
public:
    explicit TAdd_Choose_CunFanWeiZi_Form(DataSet *list, QWidget *parent = nullptr);
};
