#pragma once
#include "common/JiChu_Base_Frm.h"

// 仪器等级: the instrument grades.
class TJiChu_SheBeiDengJi_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiDengJi_Form(QWidget *parent = nullptr);
};
