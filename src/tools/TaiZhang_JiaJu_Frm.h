#pragma once
#include "tools/Unit_Form_StandardGoodsCurtain.h"

// 夹具台账: the tools register over the fixtures (kind 2).
class TTaiZhang_JiaJu_Form : public TForm_StandardGoodsCurtain {
    Q_OBJECT
public:
    explicit TTaiZhang_JiaJu_Form(QWidget *parent = nullptr);
};
