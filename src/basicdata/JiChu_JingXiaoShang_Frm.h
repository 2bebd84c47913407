/*
 * Declares the dealers' editor, a DictionaryEditor with its own constructor.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 销售单位: the dealers.
class TJiChu_JingXiaoShang_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_JingXiaoShang_Form(QWidget *parent = nullptr);
};
