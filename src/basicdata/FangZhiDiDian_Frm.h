#pragma once
#include "basicdata/DictionaryEditor.h"

// 存放位置: the storage places of instruments and tools.
class TFangZhiDiDian_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TFangZhiDiDian_Form(QWidget *parent = nullptr);

protected:
    // The persons editor is this window over another table.
    TFangZhiDiDian_Form(const Definition &def, QWidget *parent);
};
