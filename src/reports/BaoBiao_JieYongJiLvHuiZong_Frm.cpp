/*
 * Sets up the ledger of instruments lent out and returned, one Summary passed to the base window.
 * The period and the order go by the lending date, the filter by the borrowing department. Grid
 * and print carry the same twelve fields, so a column change has to be made in both lists.
 */
#include "reports/BaoBiao_JieYongJiLvHuiZong_Frm.h"

TBaoBiao_JieYongJiLvHuiZong_Form::TBaoBiao_JieYongJiLvHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_JieYongJiLvHuiZong_Form");
    s.caption = QStringLiteral("仪器设备使用汇总台帐");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_ChuRuKuJiLu");
    // This view has its own key, not the BianHao of the other reports; it is read with the row but
    // not shown.
    q.key = QStringLiteral("ChuRuKuJiLuID");
    q.columns = {"ChuRuKuJiLuID", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "ChuChangBianHao", "LingYongRiQi", "JieYongBuMen",
                 "JieYongRen", "JieYongLinkmanTel", "LingYongWeiZhi", "GuiHuanRiQi", "GuiHuanRen", "GuiHuanWeiZhi"};
    q.conditions = {"WHERE (ChuRuKuJiLuID > 0) "};
    // Only the lending date counts: an item lent within the period is listed whether it came back
    // later or is still out.
    q.dateColumn = QStringLiteral("LingYongRiQi");
    q.stem = QStringLiteral("Time_JieYongRiQi");
    q.filterColumn = QStringLiteral("JieYongBuMen");
    q.order = {"LingYongRiQi"};
    s.check = QStringLiteral("CheckBox_JieYongRiQi");
    s.filterCaption = QStringLiteral("使用部门");
    s.filterName = QStringLiteral("RzEd_JieYongBuMen");
    s.columns = {{"SheBeiBianHao", "统一编号", 100},  {"SheBeiMingCheng", "设备名称", 140},  {"XingHaoGuiGe", "规格型号", 100},
                 {"ChuChangBianHao", "出厂编号", 100}, {"LingYongRiQi", "借出日期", 90},     {"JieYongBuMen", "使用部门", 140},
                 {"JieYongRen", "使用人", 80},         {"JieYongLinkmanTel", "联系电话", 100}, {"LingYongWeiZhi", "使用状况", 100},
                 {"GuiHuanRiQi", "归还日期", 90},      {"GuiHuanRen", "归还人", 80},         {"GuiHuanWeiZhi", "归还状况", 100}};
    // Both dates are named here, though only the first one limits the period.
    s.dateTimes = {"LingYongRiQi", "GuiHuanRiQi"};
    s.ledger = true;
    s.layout.title = QStringLiteral("仪器设备使用汇总台帐");
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 24},  {"SheBeiMingCheng", "设备名称", 30, PrintTotal::Count}, {"XingHaoGuiGe", "规格型号", 22},
                        {"ChuChangBianHao", "出厂编号", 22}, {"LingYongRiQi", "借出日期", 20},     {"JieYongBuMen", "使用部门", 26},
                        {"JieYongRen", "使用人", 16},        {"JieYongLinkmanTel", "联系电话", 22}, {"LingYongWeiZhi", "使用状况", 22},
                        {"GuiHuanRiQi", "归还日期", 20},     {"GuiHuanRen", "归还人", 16},         {"GuiHuanWeiZhi", "归还状况", 27}};
    // Twelve grid columns, A to L.
    s.exportTo = Export{QStringLiteral("仪器设备使用汇总台帐"), 4, 12};   // A3:L
    build(std::move(s));
}
