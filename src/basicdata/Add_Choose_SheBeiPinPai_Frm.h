#pragma once
#include "basicdata/DictionaryChooser.h"

// Quick-add of one 仪器品牌 into the open chooser's list.
class TAdd_Choose_SheBeiPinPai_Form : public DictionaryQuickAdd {
    Q_OBJECT
public:
    explicit TAdd_Choose_SheBeiPinPai_Form(DataSet *list, QWidget *parent = nullptr);
};
