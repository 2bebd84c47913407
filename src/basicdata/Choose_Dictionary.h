#pragma once
#include <QString>

class DataSet;
class QWidget;

// Openers of the dictionary choosers. Each shows its chooser modally (through the prompt seam)
// and destroys it afterwards.

// The chosen name; empty when cancelled or nothing chosen. The caller reloads its own lookup list afterwards.
QString ChooseJianDingDanWei(QWidget *parent = nullptr);
QString ChooseSheBeiMingCheng(QWidget *parent = nullptr);
QString ChooseJingXiaoShang(QWidget *parent = nullptr);
QString ChooseShengChanChangJia(QWidget *parent = nullptr);
QString ChooseCunFanWeiZi(QWidget *parent = nullptr);
QString ChooseSuoYongWeiZhi(QWidget *parent = nullptr);
QString ChooseSheBeiPinPai(QWidget *parent = nullptr);
// The tool-name chooser: writes the chosen BianHao into the current record of `record` (the tools register's dataset), editing it first.
void ChooseWuZhiMingCheng(DataSet *record, QWidget *parent = nullptr);
