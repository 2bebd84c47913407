/*
 * Declares an editor whose behaviour comes from DictionaryEditor and its definition.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 检定单位: the calibration bodies.
class TJianDingDanWei_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJianDingDanWei_Form(QWidget *parent = nullptr);
};
