/*
 * Declares the brand editor, which adds only a constructor to DictionaryEditor.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 仪器品牌: the instrument brands.
class TJiChu_SheBeiPinPai_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiPinPai_Form(QWidget *parent = nullptr);
};
