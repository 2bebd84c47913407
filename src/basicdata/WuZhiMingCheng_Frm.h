#pragma once
#include "basicdata/DictEditor_Frm.h"

// 工具名称: the names of tools and fixtures.
class TWuZhiMingCheng_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TWuZhiMingCheng_Form(QWidget *parent = nullptr);
};
