#pragma once
#include "reports/SummaryWindow.h"

// 维修费用汇总表: the repair records with a fee, by instrument and date.
class TBaoBiao_WeiXiuFeiYongHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_WeiXiuFeiYongHuiZong_Form(QWidget *parent = nullptr);
};
