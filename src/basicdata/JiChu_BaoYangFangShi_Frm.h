#pragma once
#include "basicdata/DictionaryEditor.h"

// 保养类型: the kinds of maintenance.
class TJiChu_BaoYangFangShi_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_BaoYangFangShi_Form(QWidget *parent = nullptr);
};
