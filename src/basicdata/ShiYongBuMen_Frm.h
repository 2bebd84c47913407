#pragma once
#include "basicdata/DictionaryEditor.h"

// 部门信息: the departments that use instruments and tools.
class TShiYongBuMen_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TShiYongBuMen_Form(QWidget *parent = nullptr);
};
