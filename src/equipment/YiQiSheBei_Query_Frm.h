#pragma once
#include "common/QueryWindow.h"

// The instrument query: criteria over v_YiQiSheBei, the result with its count and the total of
// its original values, the way into the register, the Excel export and the prints.
class TYiQiSheBei_Query_Form : public QueryWindow {
    Q_OBJECT
public:
    explicit TYiQiSheBei_Query_Form(QWidget *parent = nullptr);

    // More labels than this are printed only after a question.
    static constexpr int LabelsAskAbove = 2000;

private:
    Report listReport() const;    // 打印仪器
    Report planReport() const;    // 周 检 表
    bool askLabels() const;       // 打印条码
    QString year() const;
};

// Opens the query window, or brings the open one to the front.
namespace EquipmentWindows {
void openInstrumentQuery();
}
