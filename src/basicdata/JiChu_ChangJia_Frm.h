#pragma once
#include "common/JiChu_Base_Frm.h"

// 生产厂家: the manufacturers.
class TJiChu_ChangJia_Form : public TJiChu_Base_Form {
    Q_OBJECT
public:
    explicit TJiChu_ChangJia_Form(QWidget *parent = nullptr);
};
