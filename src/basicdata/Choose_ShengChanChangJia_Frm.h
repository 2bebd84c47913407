/*
 * The static table description serves both this chooser and the quick-add dialog opened from it.
 */
#pragma once
#include "basicdata/DictionaryChooser.h"

// 生产厂家: the chooser over J_ChangJia.
class TChoose_ShengChanChangJia_Form : public DictionaryChooser {
    Q_OBJECT
public:
    explicit TChoose_ShengChanChangJia_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
