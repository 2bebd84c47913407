#pragma once
#include "basicdata/DictEditor_Frm.h"

// 部门信息: the departments that use instruments and tools.
class TShiYongBuMen_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TShiYongBuMen_Form(QWidget *parent = nullptr);
};
