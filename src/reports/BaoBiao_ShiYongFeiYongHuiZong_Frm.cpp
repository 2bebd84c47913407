/*
 * The constructor fills one Summary with the query, the filter, the grid and the print layout,
 * then moves it into build(), which creates the controls from it. The view supplies the numbers
 * per department as ready columns, so nothing is grouped or added up here. Query, grid, group and
 * print refer to the same field names, so a renamed field has to change in each of them.
 */
#include "reports/BaoBiao_ShiYongFeiYongHuiZong_Frm.h"
#include "reports/SummaryLists.h"

TBaoBiao_ShiYongFeiYongHuiZong_Form::TBaoBiao_ShiYongFeiYongHuiZong_Form(QWidget *parent) : SummaryWindow(parent)
{
    Summary s;
    s.className = QStringLiteral("TBaoBiao_ShiYongFeiYongHuiZong_Form");
    s.caption = QStringLiteral("使用费用汇总表");
    SummaryQueries::Query &q = s.query;
    q.view = QStringLiteral("v_JieYongJiLv");
    q.key = QStringLiteral("JieYongBuMen");   // one row per department
    q.columns = {"JieYongBuMen", "QZY", "JWY", "SZY", "QT"};
    // Null departments drop out along with empty ones, since a comparison with null is not true in
    // SQL.
    q.conditions = {"WHERE (JieYongBuMen <> '') "};
    // No date column: the dates only give the printed year.
    q.filterColumn = QStringLiteral("JieYongBuMen");
    q.order = {"JieYongBuMen"};
    q.sums = {"QZY", "JWY", "SZY", "QT"};
    s.check = QStringLiteral("CheckBox_UseDeparment");
    s.filterCaption = QStringLiteral("使用单位");
    s.filterName = QStringLiteral("cxLCB_UseDeparment");
    s.filterList = SummaryLists::departments();
    s.columns = {{"JieYongBuMen", "使用单位（项目部）名称", 240}, {"QZY", "全站仪", 80}, {"JWY", "经纬仪", 80}, {"SZY", "水准仪", 80},
                 {"QT", "其他", 80}};
    s.group = QStringLiteral("仪器数量汇总");
    s.groupFields = {"QZY", "JWY", "SZY", "QT"};
    s.layout.title = QStringLiteral("测量仪器使用费汇总表");
    s.layout.companyName = true;
    s.layout.totalsLabel = QStringLiteral("合    计");
    s.layout.totalsLabelColumn = 1;   // under the department
    const char *count = "仪器数量汇总";
    const char *fee = "仪器使用费汇总　单位(元)";
    // With 10 mm for 序号 the widths fill the 277 mm between the margins of landscape A4: 62 + 4 ×
    // 22 + 3 × 30 + 27 = 267. The null fields print as empty columns under their headings.
    s.layout.columns = {{"JieYongBuMen", "使用单位（项目部）名称", 62},
                        {"QZY", "全站仪", 22, PrintTotal::Sum, count, 0}, {"JWY", "经纬仪", 22, PrintTotal::Sum, count, 0},
                        {"SZY", "水准仪", 22, PrintTotal::Sum, count, 0}, {"QT", "其他", 22, PrintTotal::Sum, count, 0},
                        {nullptr, "本年截至上期", 30, PrintTotal::None, fee}, {nullptr, "本季度", 30, PrintTotal::None, fee},
                        {nullptr, "本年累计", 30, PrintTotal::None, fee}, {nullptr, "备注", 27}};
    build(std::move(s));
}
