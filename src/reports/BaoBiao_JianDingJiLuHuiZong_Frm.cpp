/*
 * Sets up the full calibration ledger as a Summary and passes it to the base window through build.
 * It reads the same view as the fee report, with the same period, filter and order, but shows more
 * columns and adds an export. Grid and print differ on purpose of width: the grid has twelve
 * columns, the portrait print six of them.
 */
#include "reports/BaoBiao_JianDingJiLuHuiZong_Frm.h"
#include "reports/SummaryLists.h"

TBaoBiao_JianDingJiLuHuiZong_Form::TBaoBiao_JianDingJiLuHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_JianDingJiLuHuiZong_Form");
    s.caption = QStringLiteral("仪器设备检定汇总台账");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_JianDingJiLv");
    q.key = QStringLiteral("BianHao");
    q.columns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "ChuChangBianHao", "JianDingRiQi", "JianDingDanWei",
                 "JianDingJieGuo", "JianDingJieLun", "ZhengShuBianHao", "JianDingFeiYong", "JianDingRen", "BeiZhu"};
    // No condition on the fee here, so calibrations that cost nothing or have no fee entered are
    // listed too.
    q.conditions = {"WHERE (BianHao > 0) "};
    q.dateColumn = QStringLiteral("JianDingRiQi");
    q.stem = QStringLiteral("Time_JianDingRiQi");
    q.filterColumn = QStringLiteral("JianDingDanWei");
    q.order = {"SheBeiBianHao", "JianDingRiQi"};
    q.sums = {"JianDingFeiYong"};
    s.check = QStringLiteral("CheckBox_JDRQ");
    s.filterCaption = QStringLiteral("检定单位");
    s.filterName = QStringLiteral("cxLCB_JianDingDanWei");
    s.filterList = SummaryLists::calibrationBodies();
    s.columns = {{"SheBeiBianHao", "统一编号", 100},   {"SheBeiMingCheng", "设备名称", 140}, {"XingHaoGuiGe", "型号规格", 100},
                 {"ChuChangBianHao", "出厂编号", 100}, {"JianDingRiQi", "检定日期", 90},     {"JianDingDanWei", "检定单位", 140},
                 {"JianDingJieGuo", "检定结果", 100},  {"JianDingJieLun", "检定结论", 70},   {"ZhengShuBianHao", "检定证书编号", 110},
                 {"JianDingFeiYong", "检定费(元)", 80}, {"JianDingRen", "检定/校准人", 80},  {"BeiZhu", "备注", 140}};
    s.dateTimes = {"JianDingRiQi"};
    s.money = {"JianDingFeiYong"};
    s.ledger = true;
    s.layout.title = QStringLiteral("检测仪器检定记录汇总表");
    s.layout.portrait = true;
    // A column added to the grid does not appear in print unless it is added here as well.
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 28}, {"SheBeiMingCheng", "仪器名称", 40}, {"JianDingRiQi", "检定日期", 22},
                        {"JianDingDanWei", "检定单位", 40}, {"JianDingFeiYong", "检定费(元)", 22, PrintTotal::Sum}, {"BeiZhu", "备注", 28}};
    // The 12 matches the twelve grid columns, L being the twelfth letter.
    s.exportTo = Export{QStringLiteral("仪器设备检定汇总台账"), 4, 12};   // A3:L
    build(std::move(s));
}
