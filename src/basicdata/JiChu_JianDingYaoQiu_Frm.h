/*
 * Declares the calibration-requirement editor, which adds only a constructor to DictionaryEditor.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 检定要求: the calibration requirements.
class TJiChu_JianDingYaoQiu_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_JianDingYaoQiu_Form(QWidget *parent = nullptr);
};
