#include "equipment/YiQiSheBei_Query_Frm.h"
#include "common/Sys_Functions.h"
#include "common/WindowOpeners.h"
#include "equipment/InstrumentQuery.h"
#include <QLocale>
#include <QMdiSubWindow>

using namespace InstrumentQuery;

namespace {

using Q = QueryWindow;

// The result grid's columns in order; all but 仪器类别 and 检定要求 sort on a title click.
QVector<Q::Column> gridColumns()
{
    QVector<Q::Column> cols = {
        {"SheBeiBianHao", "统一编号", 100},     {"GuZiBianHao", "固资编号", 100},       {"SheBeiMingCheng", "仪器名称", 150},
        {"SheBeiPinPai", "仪器品牌", 100},      {"ChuChangBianHao", "出厂编号", 100},   {"XingHaoGuiGe", "型号规格", 100},
        {"JingDu", "仪器精度", 80},             {"SheBeiDengJi", "仪器等级", 80},       {"ShengChanRiQi", "出厂日期", 90},
        {"DanJia", "原值(元)", 90},             {"GouRuRiQi", "购买日期", 90},          {"ShengChanChangJia", "生产厂家", 150},
        {"Lookup_YiQiType", "仪器类别", 100},   {"SheBeiZhuangTai", "仪器状态", 80},    {"CunFanWeiZi", "存放位置", 120},
        {"PeiShuDanWei", "管理部门", 120},      {"LingYongBuMen", "使用部门", 120},     {"LingYongRen", "使用人", 80},
        {"LingYongLinkmanTel", "联系电话", 100}, {"LingYongRiQi", "使用日期", 90},      {"JianDingYaoQiu", "检定要求", 80},
        {"JianDingZhouQi", "检定周期(月)", 80}, {"JianDingRiQi", "检定日期", 90},       {"XiaCiJianDingRiQi", "下次检定日期", 100},
        {"ZhengShuBianHao", "检定证书编号", 120}, {"JianDingDanWei", "检定单位", 150},  {"JianDingJieGuo", "检定结果", 80},
        {"JianDingJieLun", "检定结论", 80},     {"JianDingRen", "检定人", 80}};
    for (Q::Column &c : cols)
        if (qstrcmp(c.field, "Lookup_YiQiType") != 0 && qstrcmp(c.field, "JianDingYaoQiu") != 0)
            c.sortKey = QString::fromLatin1(c.field);
    return cols;
}

// Three columns of labelled boxes, the date ranges in a fourth.
QVector<Q::Criterion> criteria()
{
    auto lookup = [](const char *caption, const char *name, const char *column, int row, int col) {
        const QString c = QString::fromLatin1(column);
        return Q::Criterion{QString::fromUtf8(caption), QString::fromLatin1(name), Q::Kind::Lookup, c, lookupSql(c), {row, col}};
    };
    auto edit = [](const char *caption, const char *name, const char *column, int row, int col) {
        return Q::Criterion{QString::fromUtf8(caption), QString::fromLatin1(name), Q::Kind::Text, QString::fromLatin1(column), {}, {row, col}};
    };
    QVector<Q::Criterion> c = {
        lookup("仪器状态", "cxLCB_SBZT", "SheBeiZhuangTai", 0, 0),
        {QStringLiteral("仪器类别"), QStringLiteral("cxLCB_YQLB"), Q::Kind::Lookup, QStringLiteral("CatalogID"), categoryListSql(), {1, 0}},
        lookup("使用部门", "cxLCB_SYBM", "LingYongBuMen", 2, 0),
        lookup("使 用 人", "cxLCB_LingYongRen", "LingYongRen", 3, 0),
        edit("统一编号", "Ed_SheBeiBianHao", "SheBeiBianHao", 4, 0),
        edit("固资编号", "Ed_GuZiBianHao", "GuZiBianHao", 5, 0),
        lookup("仪器名称", "cxLCB_SheBeiMingCheng", "SheBeiMingCheng", 0, 1),
        lookup("仪器品牌", "cxLCB_SheBeiPinPai", "SheBeiPinPai", 1, 1),
        lookup("仪器精度", "cxLCB_SheBeiJingDu", "JingDu", 2, 1),
        lookup("仪器等级", "cxLCB_SheBeiDengJi", "SheBeiDengJi", 3, 1),
        edit("型号规格", "Edit_XingHaoGuiGe", "XingHaoGuiGe", 4, 1),
        edit("出厂编号", "Ed_ChuChangBianHao", "ChuChangBianHao", 5, 1),
        lookup("管理部门", "cxLCB_PeiShuDanWei", "PeiShuDanWei", 0, 2),
        edit("存放位置", "Edit_CunFanWeiZi", "CunFanWeiZi", 1, 2),
        lookup("生产厂家", "cxLCB_ShengChanChangJia", "ShengChanChangJia", 2, 2),
        lookup("检定要求", "cxLCB_JianDingYaoQiu", "JianDingYaoQiu", 3, 2),
        lookup("检定单位", "cxLCB_JianDingDanWei", "JianDingDanWei", 4, 2),
    };
    const DateKind rowKind[] = {JianDing, XiaCiJianDing, GouRu, LingYong, ShengChan};
    const char *const rowCaption[] = {"检定日期", "下次检定", "购买日期", "使用日期", "出厂日期"};
    for (int r = 0; r < 5; ++r) {
        const QString base = dateColumn(rowKind[r]);
        c.append({QString::fromUtf8(rowCaption[r]), QStringLiteral("CB_") + base, Q::Kind::Period, base, {}, {r, 3}, {},
                  QStringLiteral("DTP_") + base + QStringLiteral("_Start"), QStringLiteral("DTP_") + base + QStringLiteral("_End")});
    }
    return c;
}

Q::Statement statement(const Q::Values &v)
{
    Criteria c;
    for (const QString &col : textColumns())
        c.texts.insert(col, v.value(col).text);
    // The category is the one the box names: chosen from the list or typed as its name.
    c.categoryId = v.value(QStringLiteral("CatalogID")).key.toInt();
    for (int k = 0; k < DateKindCount; ++k) {
        const Q::Value &d = v.value(dateColumn(DateKind(k)));
        // An emptied box leaves the range open.
        c.dates[k] = {d.on && d.from.isValid() && d.to.isValid(), d.from, d.to};
    }
    const Where w = build(c, c.categoryId > 0 ? loadCategoryTree() : QHash<int, QList<int>>());
    return {selectText(w), w.params, [w](const QString &order) { return rowSelectText(w, order); }};
}

// Shorthand for one piece of text in a report line; the defaults give left-aligned, regular 10
// point text.
ReportText text(const QString &t, double x, double width, Qt::Alignment align = Qt::AlignLeft, double size = 10, bool bold = false)
{
    ReportText r;
    r.text = t;
    r.x = x;
    r.width = width;
    r.align = align;
    r.pointSize = size;
    r.bold = bold;
    return r;
}

ReportLine line(QList<ReportText> items, double height = 0)
{
    ReportLine l;
    l.items = std::move(items);
    l.height = height;
    return l;
}

Report baseReport(const QString &title, const QString &year)
{
    Report r;
    r.documentName = title;
    r.orientation = QPageLayout::Landscape;
    r.margin = 10;
    r.variables.insert(QStringLiteral("CompanyName"), ConfiguredCompanyName());
    r.variables.insert(QStringLiteral("StrYear"), year);
    r.variables.insert(QStringLiteral("TempPara"), year);
    r.title << line({text(QStringLiteral("[CompanyName]"), 0, 0, Qt::AlignHCenter, 14, true)})
            << line({text(title, 0, 0, Qt::AlignHCenter, 16, true)})
            << line({text(QStringLiteral("[StrYear]"), 0, 0, Qt::AlignRight, 10)});
    r.pageFooter << line({text(QStringLiteral("第[#Page]页/共[#Pages]页"), 0, 0, Qt::AlignHCenter, 9)});
    return r;
}

ReportColumn column(int modelColumn, const QString &title, double width, ReportTotal total = ReportTotal::None)
{
    ReportColumn c;
    c.modelColumn = modelColumn;
    c.title = title;
    c.width = width;
    c.total = total;
    if (total == ReportTotal::Sum)
        c.align = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

Report labelReport()
{
    Report r;
    r.documentName = QStringLiteral("仪器条码");
    r.margin = 8;
    r.layout = ReportLayout::Labels;
    r.labels.columns = 3;
    r.labels.rows = 8;
    r.labels.width = 64;
    r.labels.height = 35;
    r.labels.codeColumn = 0;
    r.labels.textColumns = {1, 2};
    r.variables.insert(QStringLiteral("TempPara"), QString());
    return r;
}

}

TYiQiSheBei_Query_Form::TYiQiSheBei_Query_Form(QWidget *parent) : QueryWindow(parent)
{
    Description d;
    d.className = QStringLiteral("TYiQiSheBei_Query_Form");
    d.caption = QStringLiteral("仪器设备查询");
    d.minimumSize = QSize(1024, 600);
    d.criteria = criteria();
    const QStringList listColumns = {"XuHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "DanJia", "ChuChangBianHao",
                                     "ShengChanChangJia", "LingYongRiQi", "LingYongBuMen", "LingYongRen", "CunFanWeiZi"};
    const QStringList planColumns = {"XuHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "SheBeiZhuangTai",
                                     "ChuChangBianHao", "JianDingRiQi", "XiaCiJianDingRiQi", "JieYongBuMen", "JieYongRen",
                                     "Lookup_YiQiType", "CunFanWeiZi", "JianDingRen", "BeiZhu50"};
    d.buttons = {{"RzBt_Query", "执行查询", Action::Search},
                 {"RzBt_Excel", "导出Excel", Action::Export},
                 {"RzBt_PrintYiQi", "打印仪器", Action::Print, {listColumns, [this] { return listReport(); }}},
                 {"RzBt_PrintBarCode", "打印条码", Action::Print,
                  {{"SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe"}, labelReport, [this] { return askLabels(); }}},
                 {"RzBt_ZhouJian", "周 检 表", Action::Print, {planColumns, [this] { return planReport(); }}}};
    d.statement = statement;

    Result &r = d.result;
    r.dataSet = QStringLiteral("ADOQ_YiQiSheBei");
    r.grid = QStringLiteral("DBGridEh_YQ_Query");
    r.key = QStringLiteral("BianHao");
    r.columns = gridColumns();
    r.dateTimes = {"GouRuRiQi", "ShengChanRiQi", "JianDingRiQi", "XiaCiJianDingRiQi", "LingYongRiQi"};
    r.money = {"DanJia"};
    r.lookups = {{QStringLiteral("Lookup_YiQiType"), QStringLiteral("仪器类别"), QStringLiteral("CatalogID"), categoryListSql()}};
    r.calcs = {{QStringLiteral("XuHao"), QStringLiteral("序号"), [](const DataSet &, int row) { return QVariant(row + 1); }, FieldType::Int},
               {QStringLiteral("BeiZhu50"), QStringLiteral("备注"),
                [](const DataSet &ds, int row) { return QVariant(cutToLength(ds.valueAt(row, QStringLiteral("BeiZhu")).toString(), 50)); },
                FieldType::String}};
    // The bottom line's total comes with the count, in one pass over the list.
    r.countedSums = {"DanJia"};
    r.moneyShown = {{QStringLiteral("DanJia"), 2}};   // "#,#00.00"
    r.datesShown = {{QStringLiteral("LingYongRiQi"), QLocale().dateFormat(QLocale::ShortFormat)}};
    r.order = QStringLiteral("SheBeiBianHao");
    r.sorting = Sorting::Resort;

    d.totals = {{QStringLiteral("仪器数量统计："), QStringLiteral("Ed_Count"), TotalOf::Count, {}, QStringLiteral("台")},
                {QStringLiteral("仪器原值汇总："), QStringLiteral("Ed_Sum"), TotalOf::Sum, QStringLiteral("DanJia"), QStringLiteral("元")}};
    d.open = Open{[](const TParaPack &pack) { WindowOpeners::open(QStringLiteral("OpenEquipmentRegister"), pack); }, QStringLiteral("BianHao"), QStringLiteral("CatalogID"),
                  QStringLiteral("N_GoToTaiZhang"), QStringLiteral("转到仪器仪表台帐")};
    d.exportMember = [this] {
        GridExport::Member m;
        m.title = QStringLiteral("仪器设备查询");
        m.titleColumn = 6;
        m.titleFont = {QStringLiteral("宋体"), 22, false};
        m.headerRow = 3;
        m.typing = GridExport::Typing::Text;
        m.numericFields = {QStringLiteral("DanJia")};
        m.borderLastColumn = 29;   // A3:AC
        m.below = {GridExport::Line{1, 0, {{1, QStringLiteral("仪器数量统计:") + totalText(QStringLiteral("Ed_Count")) + QStringLiteral("台")},
                                           {7, QStringLiteral("仪器原值汇总:") + totalText(QStringLiteral("Ed_Sum")) + QStringLiteral("元")}}}};
        m.footerRow = 2;
        m.dateLabel = QStringLiteral("打印时间：");
        m.dateColumn = 7;
        m.dateFormat = QStringLiteral("yyyy-MM-dd");
        return m;
    };
    build(std::move(d));
}

// The year of the 检定日期 range's first box, ticked or not.
QString TYiQiSheBei_Query_Form::year() const
{
    const QDate from = values().value(dateColumn(JianDing)).from;
    return QString::number(from.isValid() ? from.year() : QDate::currentDate().year()) + QStringLiteral("年度");
}

Report TYiQiSheBei_Query_Form::listReport() const
{
    Report r = baseReport(QStringLiteral("仪器设备明细表"), year());
    const char *const titles[] = {"序号", "统一编号", "仪器名称", "型号", "原值(元)", "出厂编号", "生产厂家", "使用日期", "使用部门", "使用人", "地点"};
    const double widths[] = {12, 25, 35, 25, 22, 25, 35, 22, 30, 20, 25};
    for (int i = 0; i < 11; ++i)
        r.columns << column(i, QString::fromUtf8(titles[i]), widths[i], i == 4 ? ReportTotal::Sum : ReportTotal::None);
    r.totalsLabel = QStringLiteral("合计");
    r.summary << line({text(QStringLiteral("编制："), 0, 80), text(QStringLiteral("复核："), 90, 80),
                       text(QStringLiteral("打印日期：[#Year]-[#Month]-[#Day]"), 180, 0)}, 10);
    return r;
}

Report TYiQiSheBei_Query_Form::planReport() const
{
    Report r = baseReport(QStringLiteral("设备周期检查计划表"), year());
    const char *const titles[] = {"序号", "统一编号", "设备名称", "设备型号", "状态", "出厂编号", "检定日期",
                                  "有效日期", "使用部门", "责任人", "类别", "存放地点", "周检人", "备注"};
    const double widths[] = {10, 22, 28, 20, 14, 20, 20, 20, 22, 16, 18, 20, 16, 31};
    for (int i = 0; i < 14; ++i)
        r.columns << column(i, QString::fromUtf8(titles[i]), widths[i]);
    r.summary << line({text(QStringLiteral("综合保障部："), 0, 80), text(QStringLiteral("复核："), 90, 80),
                       text(QStringLiteral("打印日期：[#Year]-[#Month]-[#Day]"), 180, 0)}, 10);
    return r;
}

bool TYiQiSheBei_Query_Form::askLabels() const
{
    const int n = dataSet()->recordCount();
    return n <= LabelsAskAbove || AskYesNo(QStringLiteral("将打印%1张条码标签，是否继续？").arg(n));
}

void EquipmentWindows::openInstrumentQuery()
{
    TYiQiSheBei_Query_Form *w = nullptr;
    if (!ShowMDIChild<TYiQiSheBei_Query_Form>(w))
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    else
        w->showMaximized();
}
