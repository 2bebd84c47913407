#pragma once
#include "reports/SummaryWindow.h"

// 仪器设备保养汇总台帐: every maintenance record of the period.
class TBaoBiao_BaoYangJiLuHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_BaoYangJiLuHuiZong_Form(QWidget *parent = nullptr);
};
