#pragma once
#include "basicdata/DictEditor_Frm.h"

// 工具状态: the states of tools and fixtures.
class TWuZhiZhuangTai_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TWuZhiZhuangTai_Form(QWidget *parent = nullptr);
};
