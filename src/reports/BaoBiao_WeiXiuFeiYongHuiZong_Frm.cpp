/*
 * The constructor describes a list of repairs that cost something and passes it to build(), which
 * makes the controls, the search and the print from it. Rows come straight from the view, limited
 * by the period on the repair date and by the text typed for the repairer.
 */
#include "reports/BaoBiao_WeiXiuFeiYongHuiZong_Frm.h"

TBaoBiao_WeiXiuFeiYongHuiZong_Form::TBaoBiao_WeiXiuFeiYongHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_WeiXiuFeiYongHuiZong_Form");
    s.caption = QStringLiteral("维修费用汇总表");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_WeiXiuJiLv");
    q.key = QStringLiteral("BianHao");
    q.columns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "WeiXiuRiQi", "WeiXiuDanWei", "WeiXiuNeiRong", "WeiXiuFeiYong", "BeiZhu"};
    // where() joins these pieces without a separator, so each needs its trailing blank. A null fee
    // fails the comparison and drops out like a zero one.
    q.conditions = {"WHERE (BianHao > 0) ", "and (WeiXiuFeiYong > 0) "};
    q.dateColumn = QStringLiteral("WeiXiuRiQi");
    // Gives the bound names :Time_WeiXiuRiQi_Start and :Time_WeiXiuRiQi_End.
    q.stem = QStringLiteral("Time_WeiXiuRiQi");
    q.filterColumn = QStringLiteral("WeiXiuDanWei");
    q.order = {"SheBeiBianHao", "WeiXiuRiQi"};
    q.sums = {"WeiXiuFeiYong"};
    s.check = QStringLiteral("CheckBox_WeiXiuDanWei");
    s.filterCaption = QStringLiteral("维修单位");
    // As no filterList is set, build() makes this a text box and not a lookup.
    s.filterName = QStringLiteral("RzEd_WeiXiuDanWei");
    s.columns = {{"SheBeiBianHao", "统一编号", 110}, {"SheBeiMingCheng", "仪器名称", 160}, {"WeiXiuRiQi", "维修日期", 90},
                 {"WeiXiuDanWei", "维修单位", 160}, {"WeiXiuNeiRong", "维修内容", 200}, {"WeiXiuFeiYong", "维修费(元)", 90},
                 {"BeiZhu", "备注", 160}};
    s.dateTimes = {"WeiXiuRiQi"};
    s.money = {"WeiXiuFeiYong"};
    s.layout.title = QStringLiteral("测量仪器维修费用汇总表");
    s.layout.companyName = true;
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 32}, {"SheBeiMingCheng", "仪器名称", 45}, {"WeiXiuRiQi", "维修日期", 25},
                        {"WeiXiuDanWei", "维修单位", 45}, {"WeiXiuNeiRong", "维修内容", 60}, {"WeiXiuFeiYong", "维修费(元)", 25, PrintTotal::Sum},
                        {"BeiZhu", "备注", 35}};
    build(std::move(s));
}
