/*
 * Declares the accuracy editor, a DictionaryEditor with nothing overridden.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 仪器精度: the instrument accuracies.
class TJiChu_SheBeiJingDu_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiJingDu_Form(QWidget *parent = nullptr);
};
