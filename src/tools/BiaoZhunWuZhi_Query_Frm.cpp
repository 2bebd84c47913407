#include "tools/BiaoZhunWuZhi_Query_Frm.h"
#include "common/Sys_Functions.h"
#include "data/Db.h"
#include "tools/Query_JiaJu_Frm.h"

namespace {

using Q = QueryWindow;

// The list's columns in order (A to S in the export); the three names shown through a
// dictionary are lookup fields over the record's keys and sort nothing.
QVector<Q::Column> listColumns()
{
    QVector<Q::Column> c = {
        {"ChuChangBianHao", "出厂编号"}, {"WuZhiBianHao", "设备编码"},     {"WuZhiMingCheng", "设备名称"},
        {"XingHaoGuiGe", "型号规格"},    {"ZhuangTaiName", "设备状态"},    {"DengJiJingDu", "精度等级"},
        {"ShengChanChangJia", "生产厂家"}, {"YouXiaoQi", "有效期"},        {"DanJia", "单价"},
        {"ShiYongBuMenName", "使用部门"}, {"ShiYongYiQi", "设备品牌"},     {"JianDingRiQi", "检定日期"},
        {"JianDingZhouQi", "检定周期"},  {"XiaCiJianDingRiQi", "下次检定日期"}, {"JianDingBuMenName", "检定单位"},
        {"BaoGuanRen", "保管人"},        {"SuoYongWeiZhi", "所用位置"},    {"JieYongRen", "借用人"},
        {"JieYongRiQi", "借用日期"},
    };
    for (Q::Column &col : c)
        for (const QString &key : ToolQueries::querySortColumns())
            if (key.mid(key.indexOf(QLatin1Char('.')) + 1) == QLatin1String(col.field))
                col.sortKey = key;
    return c;
}

QVector<Q::Criterion> criteria()
{
    auto choice = [](const char *caption, const char *check, const char *box, const char *column, const ToolQueries::Lookup &list, int row) {
        return Q::Criterion{QString::fromUtf8(caption), QString::fromLatin1(check), Q::Kind::Choice, QString::fromLatin1(column),
                            list.select(), {row, 0}, QString::fromLatin1(box)};
    };
    auto edit = [](const char *caption, const char *name, const char *column, int row) {
        return Q::Criterion{QString::fromUtf8(caption), QString::fromLatin1(name), Q::Kind::Text, QString::fromLatin1(column), {}, {row, 1}};
    };
    auto period = [](const char *caption, const char *check, const char *from, const char *to, const char *column, int row) {
        return Q::Criterion{QString::fromUtf8(caption), QString::fromLatin1(check), Q::Kind::Period, QString::fromLatin1(column), {},
                            {row, 2}, {}, QString::fromLatin1(from), QString::fromLatin1(to)};
    };
    return {choice("设备状态:", "CB_ZhuangTai", "LCB_ZhuangTai", "ZhuangTai", ToolQueries::toolStates(), 0),
            edit("设备名称:", "Ed_WuZhiMingCheng", "WuZhiMingCheng", 0),
            period("检定日期:", "CB_JianDingRiQi", "DTP_JDRQ_Start", "DTP_JDRQ_End", "JianDingRiQi", 0),
            choice("使用部门:", "CB_ShiYongBuMen", "LCB_ShiYongBuMen", "ShiYongBuMen", ToolQueries::departments(), 1),
            edit("设备编码:", "Ed_WuZhiBianHao", "WuZhiBianHao", 1),
            period("购入日期:", "CB_GouRuRiQi", "DTP_GouRuRiQi_Start", "DTP_GouRuRiQi_End", "GouRuRiQi", 1),
            edit("检定单位:", "Ed_JianDingDanWei", "JianDingDanWei", 2)};
}

ToolQueries::Criteria toolCriteria(const Q::Values &v)
{
    ToolQueries::Criteria c;
    c.state = v.value(QStringLiteral("ZhuangTai")).key;
    c.department = v.value(QStringLiteral("ShiYongBuMen")).key;
    c.name = v.value(QStringLiteral("WuZhiMingCheng")).text;
    c.code = v.value(QStringLiteral("WuZhiBianHao")).text;
    c.calibrationBody = v.value(QStringLiteral("JianDingDanWei")).text;
    // An emptied date box leaves that side of the range open.
    if (const Q::Value &d = v.value(QStringLiteral("JianDingRiQi")); d.on)
        c.calibrated = ToolQueries::DayRange{d.from, d.to};
    if (const Q::Value &d = v.value(QStringLiteral("GouRuRiQi")); d.on)
        c.purchased = ToolQueries::DayRange{d.from, d.to};
    return c;
}

}

// Delegates to the general constructor, which does all the building; only the kind, the object
// name and the wording are fixed here.
TBiaoZhunWuZhi_Query_Form::TBiaoZhunWuZhi_Query_Form(QWidget *parent)
    : TBiaoZhunWuZhi_Query_Form(ToolQueries::Tools, QStringLiteral("TBiaoZhunWuZhi_Query_Form"),
                                {QStringLiteral("工具查询"), QStringLiteral("工具数量统计:"), QStringLiteral("工具查询"),
                                 QStringLiteral("设备数量统计:")},
                                parent)
{
}

TBiaoZhunWuZhi_Query_Form::TBiaoZhunWuZhi_Query_Form(int kind, const QString &className, const Texts &texts, QWidget *parent)
    : QueryWindow(parent), m_kind(kind)
{
    Description d;
    d.className = className;
    d.caption = texts.caption;
    d.size = QSize(1000, 600);
    d.criteria = criteria();
    d.buttons = {{"RzBt_Query", "执行查询", Action::Search, {}, Place{0, 3}},
                 {"RzBt_Excel", "导出Excel", Action::Export, {}, Place{1, 3}}};
    d.statement = [kind](const Values &v) {
        const ToolQueries::Statement s = ToolQueries::queryStatement(kind, toolCriteria(v), Db::dialect());
        return Statement{s.sql, s.params};
    };
    Result &r = d.result;
    r.grid = QStringLiteral("DBG_List");
    r.columns = listColumns();
    r.dateTimes = {"YouXiaoQi", "GouRuRiQi", "JianDingRiQi", "XiaCiJianDingRiQi", "JieYongRiQi", "LuRuRiQi"};
    r.money = {"DanJia"};
    r.lookups = {{QStringLiteral("ZhuangTaiName"), QStringLiteral("设备状态"), QStringLiteral("ZhuangTai"), ToolQueries::toolStates().select()},
                 {QStringLiteral("ShiYongBuMenName"), QStringLiteral("使用部门"), QStringLiteral("ShiYongBuMen"),
                  ToolQueries::departments().select()},
                 {QStringLiteral("JianDingBuMenName"), QStringLiteral("检定单位"), QStringLiteral("JianDingBuMen"),
                  ToolQueries::calibrationBodies().select()}};
    r.sorting = Sorting::Refresh;   // no order of its own: a search keeps the titles' order
    d.totals = {{texts.countLabel, QStringLiteral("Ed_Count"), TotalOf::Count, {}, QStringLiteral("台"), QStringLiteral("Lab_Count"), 120}};
    d.exportMember = [this, texts] {
        GridExport::Member m;
        m.title = texts.exportTitle;
        m.titleColumn = 6;
        m.titleFont = {QStringLiteral("宋体"), 22, false};
        m.headerRow = 3;
        m.typing = GridExport::Typing::Display;
        m.plainTextColumns = 1;   // 出厂编号 stays text, leading zeros and all
        m.borderLastColumn = int(description().result.columns.size());   // A3:S
        m.below = {GridExport::Line{1, 0, {GridExport::Cell{1, texts.exportCount + totalText(QStringLiteral("Ed_Count")) + QStringLiteral("台")}}}};
        m.footerRow = 2;
        m.dateLabel = QStringLiteral("打印时间：");
        m.dateColumn = 7;
        m.dateFormat = QStringLiteral("yyyy-M-d");
        return m;
    };
    build(std::move(d));
}

void ToolWindows::openQuery(int kind)
{
    if (kind == ToolQueries::Fixtures) {
        TQuery_JiaJu_Form *w = nullptr;
        ShowMDIChild<TQuery_JiaJu_Form>(w);
    } else {
        TBiaoZhunWuZhi_Query_Form *w = nullptr;
        ShowMDIChild<TBiaoZhunWuZhi_Query_Form>(w);
    }
}
