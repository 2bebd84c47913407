#pragma once
#include "reports/SummaryWindow.h"

// 仪器设备维修汇总台帐: every repair record of the period.
class TBaoBiao_WeiXiuJiLvHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_WeiXiuJiLvHuiZong_Form(QWidget *parent = nullptr);
};
