#pragma once
#include "basicdata/DictionaryEditor.h"

// 工具名称: the names of tools and fixtures.
class TWuZhiMingCheng_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TWuZhiMingCheng_Form(QWidget *parent = nullptr);
};
