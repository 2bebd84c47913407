#pragma once
#include "reports/SummaryWindow.h"

// 仪器设备使用汇总台帐: every out-of-store line of the period.
class TBaoBiao_JieYongJiLvHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_JieYongJiLvHuiZong_Form(QWidget *parent = nullptr);
};
