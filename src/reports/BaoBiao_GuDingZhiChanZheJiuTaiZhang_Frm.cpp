/*
 * Lists instruments with depreciation figures computed per cell, while a separate walk over the
 * same rows adds up the net values. A search resets the data set, the reset restarts the walk, and
 * the walk's finished signal writes the total into the grid footer. Cells, walk and export header
 * all take their date from the DTP_Calc box, so a new date leads to a new search. Printing waits
 * for the walk, because the printed net total is the walk's as well.
 */
#include "reports/BaoBiao_GuDingZhiChanZheJiuTaiZhang_Frm.h"
#include "common/Guard.h"
#include "reports/NetValueWalk.h"
#include "reports/SummaryLists.h"
#include "widgets/DataGrid.h"
#include "widgets/NullableDateEdit.h"
#include <QComboBox>

namespace {
// Ties the computed field, its footer and the printed total together; the grid and print column
// lists below spell the same name out and have to change with it.
const QString NetField = QStringLiteral("CalJinZhi");

SummaryQueries::Query ledgerQuery()
{
    SummaryQueries::Query q;
    q.view = QStringLiteral("v_YiQiSheBei");
    q.key = QStringLiteral("BianHao");
    // DanJia, GouRuRiQi and ZheJiuNianXian are the inputs of the depreciation, which reads them
    // from the row by these names.
    q.columns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "GouRuRiQi", "DanJia", "ZheJiuNianXian"};
    q.conditions = {"WHERE (BianHao > 0) "};
    q.dateColumn = QStringLiteral("GouRuRiQi");
    q.stem = QStringLiteral("Time_GouRuRiQi");
    q.filterColumn = QStringLiteral("SheBeiMingCheng");
    q.order = {"SheBeiMingCheng"};
    // Only the original value is summed by the query. The net value is no column of the view, so
    // its total comes from the walk.
    q.sums = {"DanJia"};
    // Every column read is the instrument's own, one view row per instrument: the rows are
    // counted and placed on the instrument table, without the view's latest-record joins.
    q.countTable = QStringLiteral("D_YiQiSheBei");
    return q;
}
}

TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form(QWidget *parent) : SummaryWindow(parent)
{
    // A child of the form, so Qt deletes it with the form.
    m_walk = new NetValueWalk(this);
    Summary s;
    s.className = QStringLiteral("TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form");
    s.caption = QStringLiteral("固定资产折旧台帐");
    s.query = ledgerQuery();
    s.before = {{QStringLiteral("计算日期"), QStringLiteral("DTP_Calc"), Kind::Date, QStringLiteral("calc"), {}, {0, 0}}};
    s.check = QStringLiteral("CheckBox_GouRuRiQi");
    s.checkCaption = QStringLiteral("购置日期");
    s.ticked = false;
    s.filterCaption = QStringLiteral("设备名称");
    s.filterName = QStringLiteral("cxLCB_SheBeiMingCheng");
    s.filterList = SummaryLists::instrumentNames();
    s.columns = {{"CalXuHao", "序号", 50},           {"SheBeiBianHao", "统一编号", 110},    {"SheBeiMingCheng", "设备名称", 160},
                 {"GouRuRiQi", "购置日期", 90},       {"DanJia", "资产原值(元)", 100},      {"ZheJiuNianXian", "折旧年限(年)", 90},
                 {"CalCanZhi", "残值(元)", 90},        {"CalYueZheJiu", "月折旧(元)", 90},    {"CalLeiJiZheJiu", "累计折旧(元)", 100},
                 {"CalJinZhi", "资产净值(元)", 110}};
    // Turns a pointer to a Depreciation member into a cell function:
    // money(&Depreciation::CalCanZhi) computes the row's figures and returns CalCanZhi. Each of
    // the four money columns computes the row for itself, with the date in the box at that moment.
    auto money = [this](double Depreciation::*figure) {
        return [this, figure](const DataSet &ds, int row) { return QVariant(ComputeDepreciation(ds, row).*figure); };
    };
    s.calcs = {{QStringLiteral("CalXuHao"), QStringLiteral("序号"), [](const DataSet &, int row) { return QVariant(row + 1); }, FieldType::Int},
               {QStringLiteral("CalCanZhi"), QStringLiteral("残值(元)"), money(&Depreciation::CalCanZhi), FieldType::Double},
               {QStringLiteral("CalYueZheJiu"), QStringLiteral("月折旧(元)"), money(&Depreciation::CalYueZheJiu), FieldType::Double},
               {QStringLiteral("CalLeiJiZheJiu"), QStringLiteral("累计折旧(元)"), money(&Depreciation::CalLeiJiZheJiu), FieldType::Double},
               {NetField, QStringLiteral("资产净值(元)"), money(&Depreciation::CalJinZhi), FieldType::Double}};
    s.dateTimes = {"GouRuRiQi"};
    s.money = {"DanJia"};
    s.ledger = true;
    s.layout.title = QStringLiteral("固定资产折旧台帐");
    s.layout.columns = {{"SheBeiBianHao", "统一编号", 30},    {"SheBeiMingCheng", "设备名称", 45, PrintTotal::Count}, {"GouRuRiQi", "购置日期", 24},
                        {"DanJia", "资产原值(元)", 30, PrintTotal::Sum}, {"ZheJiuNianXian", "折旧年限(年)", 22}, {"CalCanZhi", "残值(元)", 26},
                        {"CalYueZheJiu", "月折旧(元)", 26},    {"CalLeiJiZheJiu", "累计折旧(元)", 30}, {"CalJinZhi", "资产净值(元)", 34, PrintTotal::Given}};
    // Ten grid columns, A to J, the serial number among them.
    s.exportTo = Export{QStringLiteral("固定资产折旧台帐"), 3, 10};   // A3:J
    // Comes before the lookups below, which find the boxes by the names given in s.
    build(std::move(s));

    NullableDateEdit *calc = dateBox(QStringLiteral("DTP_Calc"));
    keepDates(calc);
    DataGrid *g = grid();
    g->setFooter(QStringLiteral("CalXuHao"), DataGrid::FooterKind::Text, QStringLiteral("合计"));
    g->setFooterStyle(QStringLiteral("CalXuHao"), Qt::AlignCenter);
    // Empty until showNetTotal first writes to it.
    g->setFooter(NetField, DataGrid::FooterKind::Text, QString());
    // Every row is computed again for a new calculation date, or a name chosen in the list.
    connect(calc, &NullableDateEdit::dateChanged, this, [this](const QDate &d) {
        // A cleared date starts no search, nor does a date set while the window is hidden.
        if (d.isValid() && isVisible())
            guard(this, [this] { search(); });
    });
    // The signal activated comes from a choice by the user, not from a change made in code.
    // Without a box of this name the connection is left out.
    if (auto *names = findChild<QComboBox *>(QStringLiteral("cxLCB_SheBeiMingCheng")))
        connect(names, &QComboBox::activated, this, [this] { guard(this, [this] { search(); }); });
    connect(dataSet(), &DataSet::reset, this, [this] { startWalk(); });
    connect(m_walk, &NetValueWalk::finished, this, [this] { showNetTotal(); });
}

TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::~TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form()
{
    // Stops the walk while the form is still whole: as a child it would be deleted only in the
    // QObject destructor, after this class's own part is gone.
    m_walk->stop();
}

QDate TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::calculationDate() const
{
    return dateBox(QStringLiteral("DTP_Calc"))->date();
}

Depreciation TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::ComputeDepreciation(const DataSet &ds, int row) const
{
    // The leading :: is needed, since the member of the same name hides the free function inside
    // the class.
    return ::ComputeDepreciation(depreciationInput(ds.valueAt(row, QStringLiteral("DanJia")), ds.valueAt(row, QStringLiteral("ZheJiuNianXian")),
                                                   ds.valueAt(row, QStringLiteral("GouRuRiQi"))),
                                 calculationDate());
}

void TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::startWalk()
{
    // A walk over the previous rows must not go on to deliver its total for the new ones.
    m_walk->stop();
    if (!dataSet()->isOpen()) {
        showNetTotal();
        return;
    }
    // The same rows as the list, only the three columns the figures need.
    const SummaryQueries::Statement w = SummaryQueries::netValueSelect(summary().query, lastCriteria());
    // The date is read once here for the whole walk, while the grid cells read it each time they
    // are computed.
    m_walk->start(w.sql, w.params, calculationDate());
    showNetTotal();
}

// Shows one of three texts: an ellipsis while the walk runs, the total once it is done, and
// nothing when it is neither.
void TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::showNetTotal()
{
    QString text;
    if (m_walk->isRunning())
        text = QStringLiteral("…");
    else if (m_walk->isDone())
        text = m_walk->total().text();
    grid()->setFooter(NetField, DataGrid::FooterKind::Text, text);
}

bool TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::readyToPrint()
{
    // The print's total is the walk's: a print waits for it.
    m_walk->wait();
    return true;
}

// Answers for the net value alone, the one print column marked PrintTotal::Given; another field,
// or a walk that is not done, gives an empty string.
QString TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::givenTotal(const QString &field) const
{
    return field == NetField && m_walk->isDone() ? m_walk->total().text() : QString();
}

GridExport::Member TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form::exportMember() const
{
    GridExport::Member m = SummaryWindow::exportMember();
    // Replaces the lines the base class put above the table. For 5 March 2024 the cell reads
    // 计算日期：2024-03-05; an invalid date leaves the label alone.
    m.above = {GridExport::Line{2, 0, {GridExport::Cell{1, QStringLiteral("计算日期：") + calculationDate().toString(QStringLiteral("yyyy-MM-dd"))}}}};
    return m;
}
