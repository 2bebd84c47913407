/*
 * The table description is static because the constructor passes it to the base before this object
 * exists.
 */
#pragma once
#include "basicdata/DictionaryChooser.h"

// 存放位置: the chooser over J_FangZhiDiDian.
class TChoose_CunFanWeiZi_Form : public DictionaryChooser {
    Q_OBJECT
public:
    explicit TChoose_CunFanWeiZi_Form(QWidget *parent = nullptr);
    static DictChoose::Table dictionaryTable();

protected:
    void ShowAddDictItem() override;
};
