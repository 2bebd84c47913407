#pragma once
#include "basicdata/Add_Choose_JingXiaoShang_Frm.h"

// Quick-add of one manufacturer: the dealer dialog over J_ChangJia.
class TAdd_Choose_ShengChanChangJia_Form : public TAdd_Choose_JingXiaoShang_Form {
    Q_OBJECT
public:
    explicit TAdd_Choose_ShengChanChangJia_Form(DataSet *list, QWidget *parent = nullptr);
};
