/*
 * Declares the grade editor, which differs from DictionaryEditor only in its constructor.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 仪器等级: the instrument grades.
class TJiChu_SheBeiDengJi_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_SheBeiDengJi_Form(QWidget *parent = nullptr);
};
