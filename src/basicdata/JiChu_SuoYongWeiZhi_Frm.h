#pragma once
#include "common/JiChu_Base_Frm.h"

// 使用位置: the places where instruments are used.
class TJiChu_SuoYongWeiZhi_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_SuoYongWeiZhi_Form(QWidget *parent = nullptr);
};
