#pragma once
#include "common/JiChu_Base_Frm.h"

// 仪器精度: the instrument accuracies.
class TJiChu_SheBeiJingDu_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiJingDu_Form(QWidget *parent = nullptr);
};
