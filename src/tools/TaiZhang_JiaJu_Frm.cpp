/*
 * Builds the inherited register form with the fixtures kind and fixture texts.
 */
#include "tools/TaiZhang_JiaJu_Frm.h"
#include "tools/ToolQueries.h"

TTaiZhang_JiaJu_Form::TTaiZhang_JiaJu_Form(QWidget *parent)
    : TForm_StandardGoodsCurtain(ToolQueries::Fixtures, QStringLiteral("TTaiZhang_JiaJu_Form"), QStringLiteral("夹具台账"), parent)
{
}
