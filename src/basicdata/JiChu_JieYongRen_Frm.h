#pragma once
#include "basicdata/FangZhiDiDian_Frm.h"

// 人员管理: the persons who borrow instruments. Borrowers are stored as text, so nothing keeps a
// person from deletion.
class TJiChu_JieYongRen_Form : public TFangZhiDiDian_Form {
    Q_OBJECT
public:
    explicit TJiChu_JieYongRen_Form(QWidget *parent = nullptr);
};
