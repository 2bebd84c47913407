/*
 * Describes one report as data and hands it to the base window, which does the work. The
 * constructor fills a Summary with the query, the filter boxes, the grid and print columns and the
 * export, then passes it to build. Column names tie the parts together: a field shown in the grid
 * or the print is either read by the query or computed in calcs.
 */
#include "reports/BaoBiao_BaoYangJiLuHuiZong_Frm.h"
#include "reports/SummaryLists.h"

TBaoBiao_BaoYangJiLuHuiZong_Form::TBaoBiao_BaoYangJiLuHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_BaoYangJiLuHuiZong_Form");
    s.caption = QStringLiteral("仪器设备保养汇总台帐");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_BaoYangJiLu");
    q.key = QStringLiteral("BianHao");
    q.columns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "ChuChangBianHao", "BaoYangRiQi", "BaoYangNeiRong",
                 "BaoYangRen", "YanShouRen", "BeiZhu"};
    // Rows whose key is NULL, zero or negative fail this test and stay out of the list.
    q.conditions = {"WHERE (BianHao > 0) "};
    q.dateColumn = QStringLiteral("BaoYangRiQi");
    q.stem = QStringLiteral("Time_BaoYangRiQi");
    q.filterColumn = QStringLiteral("SheBeiMingCheng");
    q.order = {"BaoYangRiQi"};
    s.check = QStringLiteral("CheckBox_BaoYangRiQi");
    s.filterCaption = QStringLiteral("设备名称");
    s.filterName = QStringLiteral("cxLCB_SheBeiMingCheng");
    s.filterList = SummaryLists::instrumentNames();
    s.columns = {{"CalXuHao", "序号", 50},              {"SheBeiBianHao", "统一编号", 100}, {"SheBeiMingCheng", "设备名称", 140},
                 {"XingHaoGuiGe", "规格型号", 100},     {"ChuChangBianHao", "出厂编号", 100}, {"BaoYangRiQi", "保养日期", 90},
                 {"BaoYangNeiRong", "维护保养内容", 200}, {"BaoYangRen", "维护保养人", 90},  {"YanShouRen", "验收人", 90},
                 {"BeiZhu", "备注", 160}};
    s.hidden = {"CalXuHao"};
    // Not a column of the view: it comes from the row's position, counted from 0, so the first row
    // shows 1.
    s.calcs = {{QStringLiteral("CalXuHao"), QStringLiteral("序号"), [](const DataSet &, int row) { return QVariant(row + 1); }, FieldType::Int}};
    s.dateTimes = {"BaoYangRiQi"};
    s.ledger = true;
    s.layout.title = QStringLiteral("仪器设备保养汇总台帐");
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 28}, {"SheBeiMingCheng", "设备名称", 36, PrintTotal::Count}, {"XingHaoGuiGe", "规格型号", 26},
                        {"ChuChangBianHao", "出厂编号", 26}, {"BaoYangRiQi", "保养日期", 22}, {"BaoYangNeiRong", "维护保养内容", 55},
                        {"BaoYangRen", "维护保养人", 22}, {"YanShouRen", "验收人", 20}, {"BeiZhu", "备注", 32}};
    // The 10 matches the ten grid columns, the hidden serial number included; J is the tenth
    // letter.
    s.exportTo = Export{QStringLiteral("仪器设备保养汇总台帐"), 3, 10};   // A3:J
    build(std::move(s));
}
