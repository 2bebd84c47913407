#pragma once
#include "basicdata/DictEditor_Frm.h"

// 仪器类别: the instrument categories.
class TYiQiLeiBie_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TYiQiLeiBie_Form(QWidget *parent = nullptr);
};
