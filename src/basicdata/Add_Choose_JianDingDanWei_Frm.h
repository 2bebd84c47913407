#pragma once
#include "basicdata/DictionaryChooser.h"

// Quick-add of one 检定单位 into the open chooser's list.
class TAdd_Choose_JianDingDanWei_Form : public DictionaryQuickAdd {
    Q_OBJECT
public:
    explicit TAdd_Choose_JianDingDanWei_Form(DataSet *list, QWidget *parent = nullptr);
};
