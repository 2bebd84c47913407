#pragma once
#include "basicdata/DictionaryEditor.h"

// 使用位置: the places where instruments are used.
class TJiChu_SuoYongWeiZhi_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_SuoYongWeiZhi_Form(QWidget *parent = nullptr);
};
