#pragma once
#include "basicdata/DictionaryChooser.h"

// The chooser over J_SheBeiMingCheng, searched by name and by initials.
class TSheBeiMingCheng_Choose_Form : public TwoBoxDictionaryChooser {
    Q_OBJECT
public:
    explicit TSheBeiMingCheng_Choose_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
