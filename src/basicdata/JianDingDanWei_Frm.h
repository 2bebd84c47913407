#pragma once
#include "basicdata/DictEditor_Frm.h"

// 检定单位: the calibration bodies.
class TJianDingDanWei_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TJianDingDanWei_Form(QWidget *parent = nullptr);
};
