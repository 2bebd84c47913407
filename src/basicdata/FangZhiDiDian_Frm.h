#pragma once
#include "basicdata/DictEditor_Frm.h"

// 存放位置: the storage places of instruments and tools.
class TFangZhiDiDian_Form : public TDictEditor_Form {
    Q_OBJECT
public:
    explicit TFangZhiDiDian_Form(QWidget *parent = nullptr);

protected:
    // The persons editor is this window over another table.
    TFangZhiDiDian_Form(const Definition &def, QWidget *parent);
};
