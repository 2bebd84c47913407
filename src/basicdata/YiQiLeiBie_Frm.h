#pragma once
#include "basicdata/DictionaryEditor.h"

// 仪器类别: the instrument categories.
class TYiQiLeiBie_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TYiQiLeiBie_Form(QWidget *parent = nullptr);
};
