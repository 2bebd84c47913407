#pragma once
#include "basicdata/DictEditor_Frm.h"

// 仪器状态: the instrument states.
class TSheBeiZhuangTai_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TSheBeiZhuangTai_Form(QWidget *parent = nullptr);
};
