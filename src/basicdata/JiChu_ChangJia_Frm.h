#pragma once
#include "basicdata/DictionaryEditor.h"

// 生产厂家: the manufacturers.
class TJiChu_ChangJia_Form : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TJiChu_ChangJia_Form(QWidget *parent = nullptr);

    // The grid of a firm table (manufacturers, dealers): the name column titled nameTitle.
    static QList<DictColumn> firmColumns(const QString &nameTitle);
};
