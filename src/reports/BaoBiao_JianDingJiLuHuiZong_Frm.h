#pragma once
#include "reports/SummaryWindow.h"

// 仪器设备检定汇总台账: every calibration record of the period.
class TBaoBiao_JianDingJiLuHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_JianDingJiLuHuiZong_Form(QWidget *parent = nullptr);
};
