#pragma once
#include "common/JiChu_Base_Frm.h"

// 检定要求: the calibration requirements.
class TJiChu_JianDingYaoQiu_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_JianDingYaoQiu_Form(QWidget *parent = nullptr);
};
