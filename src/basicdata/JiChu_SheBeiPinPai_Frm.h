#pragma once
#include "common/JiChu_Base_Frm.h"

// 仪器品牌: the instrument brands.
class TJiChu_SheBeiPinPai_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiPinPai_Form(QWidget *parent = nullptr);
};
