#pragma once
#include "common/JiChu_Base_Frm.h"

// 保养类型: the kinds of maintenance.
class TJiChu_BaoYangFangShi_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_BaoYangFangShi_Form(QWidget *parent = nullptr);
};
