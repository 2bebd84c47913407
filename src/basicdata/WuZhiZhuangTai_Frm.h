#pragma once
#include "basicdata/DictionaryEditor.h"

// 工具状态: the states of tools and fixtures.
class TWuZhiZhuangTai_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TWuZhiZhuangTai_Form(QWidget *parent = nullptr);
};
