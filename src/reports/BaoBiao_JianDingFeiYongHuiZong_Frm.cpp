/*
 * Sets up the fee report over the calibration view and leaves querying and display to the base
 * window. The period applies to the calibration date and the filter to the calibrating body. The
 * fee is summed in the query and totalled in the print.
 */
#include "reports/BaoBiao_JianDingFeiYongHuiZong_Frm.h"
#include "reports/SummaryLists.h"

TBaoBiao_JianDingFeiYongHuiZong_Form::TBaoBiao_JianDingFeiYongHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_JianDingFeiYongHuiZong_Form");
    s.caption = QStringLiteral("检定费用汇总表");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_JianDingJiLv");
    q.key = QStringLiteral("BianHao");
    q.columns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "JianDingRiQi", "JianDingDanWei", "JianDingFeiYong", "BeiZhu"};
    // The second condition also drops records with no fee entered, because NULL > 0 is not true in
    // SQL.
    q.conditions = {"WHERE (BianHao > 0) ", "and (JianDingFeiYong > 0) "};
    q.dateColumn = QStringLiteral("JianDingRiQi");
    q.stem = QStringLiteral("Time_JianDingRiQi");
    q.filterColumn = QStringLiteral("JianDingDanWei");
    // Keeps an instrument's calibrations together, ordered by date within it.
    q.order = {"SheBeiBianHao", "JianDingRiQi"};
    q.sums = {"JianDingFeiYong"};
    s.check = QStringLiteral("CheckBox_JDRQ");
    s.filterCaption = QStringLiteral("检定单位");
    s.filterName = QStringLiteral("cxLCB_JianDingDanWei");
    s.filterList = SummaryLists::calibrationBodies();
    s.columns = {{"SheBeiBianHao", "统一编号", 110}, {"SheBeiMingCheng", "仪器名称", 160}, {"JianDingRiQi", "检定日期", 90},
                 {"JianDingDanWei", "检定单位", 160}, {"JianDingFeiYong", "检定费(元)", 90}, {"BeiZhu", "备注", 160}};
    s.dateTimes = {"JianDingRiQi"};
    s.money = {"JianDingFeiYong"};
    s.layout.title = QStringLiteral("测量仪器检定费用汇总表");
    s.layout.companyName = true;
    s.layout.portrait = true;
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 28}, {"SheBeiMingCheng", "仪器名称", 40}, {"JianDingRiQi", "检定日期", 22},
                        {"JianDingDanWei", "检定单位", 40}, {"JianDingFeiYong", "检定费(元)", 22, PrintTotal::Sum}, {"BeiZhu", "备注", 28}};
    // Here q refers into s, so neither is to be used once s is moved.
    build(std::move(s));
}
