/*
 * Opens the dictionary choosers on behalf of other forms. Seven functions share one template that
 * returns the chosen name, while the tool-name opener hands the caller's dataset to its chooser
 * and returns nothing. Both ways run modally through Prompt and inside guard.
 */
#include "basicdata/Choose_Dictionary.h"
#include "basicdata/Choose_CunFanWeiZi_Frm.h"
#include "basicdata/Choose_JingXiaoShang_Frm.h"
#include "basicdata/Choose_SheBeiPinPai_Frm.h"
#include "basicdata/Choose_ShengChanChangJia_Frm.h"
#include "basicdata/Choose_SuoYongWeiZhi_Frm.h"
#include "basicdata/JianDingDanWei_Choose_Frm.h"
#include "basicdata/SheBeiMingCheng_Choose_Frm.h"
#include "basicdata/WuZhiMingCheng_Choose_Frm.h"
#include "common/Guard.h"
#include "platform/Prompt.h"

namespace {
// Made, shown modally and destroyed here; the name only when the chooser ended with OK.
template <class T> QString runNameChooser(QWidget *parent)
{
    // Stays empty on cancel, and also when an exception ends the guarded block before the
    // assignment.
    QString name;
    guard(parent, [&] {
        T chooser(parent);
        // The name is read while the chooser still exists; it is destroyed at the end of this
        // block.
        if (Prompt::current()->execDialog(&chooser) == QDialog::Accepted)
            name = chooser.chosenName();
    });
    return name;
}
}

QString ChooseJianDingDanWei(QWidget *parent) { return runNameChooser<TJianDingDanWei_Choose_Form>(parent); }
QString ChooseSheBeiMingCheng(QWidget *parent) { return runNameChooser<TSheBeiMingCheng_Choose_Form>(parent); }
QString ChooseJingXiaoShang(QWidget *parent) { return runNameChooser<TChoose_JingXiaoShang_Form>(parent); }
QString ChooseShengChanChangJia(QWidget *parent) { return runNameChooser<TChoose_ShengChanChangJia_Form>(parent); }
QString ChooseCunFanWeiZi(QWidget *parent) { return runNameChooser<TChoose_CunFanWeiZi_Form>(parent); }
QString ChooseSuoYongWeiZhi(QWidget *parent) { return runNameChooser<TChoose_SuoYongWeiZhi_Form>(parent); }
QString ChooseSheBeiPinPai(QWidget *parent) { return runNameChooser<TChoose_SheBeiPinPai_Form>(parent); }

void ChooseWuZhiMingCheng(DataSet *record, QWidget *parent)
{
    guard(parent, [&] {
        // The dialog result is not needed here, since the chooser itself has the record to write
        // to.
        TWuZhiMingCheng_Choose_Form chooser(record, parent);
        Prompt::current()->execDialog(&chooser);
    });
}
