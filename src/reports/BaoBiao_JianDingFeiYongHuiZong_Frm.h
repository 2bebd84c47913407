#pragma once
#include "reports/SummaryWindow.h"

// 检定费用汇总表: the calibration records with a fee, by instrument and date.
class TBaoBiao_JianDingFeiYongHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_JianDingFeiYongHuiZong_Form(QWidget *parent = nullptr);
};
