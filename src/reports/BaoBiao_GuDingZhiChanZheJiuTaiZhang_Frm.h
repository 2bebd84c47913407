#pragma once
#include "core/Depreciation.h"
#include "reports/SummaryWindow.h"

class NetValueWalk;

// 固定资产折旧台帐: the instruments with their straight-line depreciation as of a calculation
// date, computed for each row as it is shown, and the total of their net values.
class TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form : public SummaryWindow {
    Q_OBJECT
public:
    explicit TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form(QWidget *parent = nullptr);
    ~TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form() override;

    QDate calculationDate() const;
    // The figures of a row of the result as of the calculation date.
    Depreciation ComputeDepreciation(const DataSet &ds, int row) const;
    NetValueWalk *netValueWalk() const { return m_walk; }

protected:
    GridExport::Member exportMember() const override;
    bool readyToPrint() override;
    QString givenTotal(const QString &field) const override;

private:
    void startWalk();
    void showNetTotal();

    NetValueWalk *m_walk = nullptr;
};
