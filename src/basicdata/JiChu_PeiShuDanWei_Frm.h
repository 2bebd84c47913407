#pragma once
#include "common/JiChu_Base_Frm.h"

// 管理部门: the managing departments.
class TJiChu_PeiShuDanWei_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_PeiShuDanWei_Form(QWidget *parent = nullptr);
};
