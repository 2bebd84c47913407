#pragma once
#include "basicdata/DictionaryChooser.h"

// The chooser over J_JianDingDanWei, searched by name and by initials.
class TJianDingDanWei_Choose_Form : public TwoBoxDictionaryChooser {
    Q_OBJECT
public:
    explicit TJianDingDanWei_Choose_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
