#pragma once
#include "tools/BiaoZhunWuZhi_Query_Frm.h"

// 夹具查询: the tools query over the fixtures.
class TQuery_JiaJu_Form : public TBiaoZhunWuZhi_Query_Form {
    Q_OBJECT
public:
    explicit TQuery_JiaJu_Form(QWidget *parent = nullptr);
    void RunFixtureQuery() { search(); }
};
