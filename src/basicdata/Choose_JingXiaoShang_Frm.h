/*
 * Offers its table description without an instance, so it can be read before any chooser is built.
 */
#pragma once
#include "basicdata/DictionaryChooser.h"

// 销售单位: the chooser over J_JingXiaoShang.
class TChoose_JingXiaoShang_Form : public DictionaryChooser {
    Q_OBJECT
public:
    explicit TChoose_JingXiaoShang_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
