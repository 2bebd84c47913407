#pragma once
#include "reports/SummaryWindow.h"

// 使用费用汇总表: the instruments out per borrowing department, by kind.
class TBaoBiao_ShiYongFeiYongHuiZong_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_ShiYongFeiYongHuiZong_Form(QWidget *parent = nullptr);
};
