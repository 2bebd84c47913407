/*
 * Declares the state editor, a DictionaryEditor with its own constructor only.
 */
#pragma once
#include "basicdata/DictionaryEditor.h"

// 仪器状态: the instrument states.
class TSheBeiZhuangTai_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TSheBeiZhuangTai_Form(QWidget *parent = nullptr);
};
