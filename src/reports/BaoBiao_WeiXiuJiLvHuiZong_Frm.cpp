/*
 * The constructor describes the full repair ledger and passes it to build(), which makes the
 * window, its print and its Excel export from it. Grid and export work from the wide column list,
 * while the print has a shorter layout of its own. Repairs without a fee are listed too, as the
 * one fixed condition looks at the key alone.
 */
#include "reports/BaoBiao_WeiXiuJiLvHuiZong_Frm.h"

TBaoBiao_WeiXiuJiLvHuiZong_Form::TBaoBiao_WeiXiuJiLvHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_WeiXiuJiLvHuiZong_Form");
    s.caption = QStringLiteral("仪器设备维修汇总台帐");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_WeiXiuJiLv");
    q.key = QStringLiteral("BianHao");
    q.columns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "ChuChangBianHao", "WeiXiuRiQi", "SunHuaiYuanYin",
                 "WeiXiuNeiRong", "ShiYongBuMen", "ShiYongRen", "WeiXiuDanWei", "WeiXiuFeiYong", "WeiXiuJieGuo", "WeiXiuCiShu", "BeiZhu"};
    q.conditions = {"WHERE (BianHao > 0) "};
    q.dateColumn = QStringLiteral("WeiXiuRiQi");
    q.stem = QStringLiteral("Time_WeiXiuRiQi");
    q.filterColumn = QStringLiteral("WeiXiuDanWei");
    q.order = {"SheBeiBianHao", "WeiXiuRiQi"};
    q.sums = {"WeiXiuFeiYong"};
    s.check = QStringLiteral("CheckBox_WeiXiuDanWei");
    s.filterCaption = QStringLiteral("维修单位");
    s.filterName = QStringLiteral("RzEd_WeiXiuDanWei");
    s.columns = {{"SheBeiBianHao", "统一编号", 100},   {"SheBeiMingCheng", "设备名称", 140}, {"XingHaoGuiGe", "规格型号", 100},
                 {"ChuChangBianHao", "出厂编号", 100}, {"WeiXiuRiQi", "维修日期", 90},       {"SunHuaiYuanYin", "损坏原因", 140},
                 {"WeiXiuNeiRong", "维修项目", 140},   {"ShiYongBuMen", "使用部门", 120},    {"ShiYongRen", "使用人", 80},
                 {"WeiXiuDanWei", "维修单位", 140},    {"WeiXiuFeiYong", "维修费用(元)", 90}, {"WeiXiuJieGuo", "维修结果", 90},
                 {"WeiXiuCiShu", "维修次数", 70},      {"BeiZhu", "备注", 140}};
    s.dateTimes = {"WeiXiuRiQi"};
    s.money = {"WeiXiuFeiYong"};
    // Brings the record count under SheBeiMingCheng, so that field has to stay among the grid's
    // columns. The export button depends on exportTo instead.
    s.ledger = true;
    s.layout.title = QStringLiteral("检测仪器维修费用汇总表");
    // Seven of the fourteen grid columns are printed, as their widths already use up the landscape
    // page: 32 + 45 + 25 + 45 + 60 + 25 + 35 = 267 mm, plus 10 for 序号.
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 32}, {"SheBeiMingCheng", "仪器名称", 45}, {"WeiXiuRiQi", "维修日期", 25},
                        {"WeiXiuDanWei", "维修单位", 45}, {"WeiXiuNeiRong", "维修内容", 60}, {"WeiXiuFeiYong", "维修费(元)", 25, PrintTotal::Sum},
                        {"BeiZhu", "备注", 35}};
    // The last column, 14, equals the number of grid columns; adding or removing one moves the
    // border's end.
    s.exportTo = Export{QStringLiteral("仪器设备维修汇总台帐"), 4, 14};   // A3:N
    build(std::move(s));
}
