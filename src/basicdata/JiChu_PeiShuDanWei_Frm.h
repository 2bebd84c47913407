/*
 * Declares the department editor, whose whole behaviour comes from DictionaryEditor.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 管理部门: the managing departments.
class TJiChu_PeiShuDanWei_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_PeiShuDanWei_Form(QWidget *parent = nullptr);
};
