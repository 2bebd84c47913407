#pragma once
#include "common/JiChu_Base_Frm.h"

// 销售单位: the dealers.
class TJiChu_JingXiaoShang_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_JingXiaoShang_Form(QWidget *parent = nullptr);
};
