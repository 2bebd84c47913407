/*
 * Turns a Summary into a working query window and its printed report. build() stores the Summary,
 * translates it into the base class's Description and, once the base has created the controls,
 * sets dates, footers and column groups on them. Each search runs the statement callback, which
 * gathers the criteria, remembers them in m_last and has SummaryQueries write the SQL. Printing
 * goes through printColumns(), printVariables() and printReport(), which read the stored layout,
 * so that must be in place before they are called.
 */
#include "reports/SummaryWindow.h"
#include "common/Base_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

namespace {
// Keys under which the two criteria are declared in build() and looked up again by the statement
// callback.
const QString PeriodValue = QStringLiteral("period");
const QString FilterValue = QStringLiteral("filter");
}

SummaryWindow::SummaryWindow(QWidget *parent) : QueryWindow(parent) {}

NullableDateEdit *SummaryWindow::dateBox(const QString &objectName) const
{
    return findChild<NullableDateEdit *>(objectName);
}

// The last valid date is kept as a property on the box itself, so both boxes share this code
// without a member for each. The box needs a valid date before this call, or there is nothing to
// return to. Putting the old date back may signal a change again, which merely stores the same
// date.
void SummaryWindow::keepDates(NullableDateEdit *box)
{
    box->setProperty("lastDate", box->date());
    connect(box, &NullableDateEdit::dateChanged, this, [box](const QDate &d) {
        if (d.isValid()) {
            box->setProperty("lastDate", d);
            return;
        }
        // A period always has both ends: an emptied box takes its last date back.
        box->setDate(box->property("lastDate").toDate());
        ShowWarning(NullableDateEdit::refusalText(QString(), QString()));
    });
    connect(box, &NullableDateEdit::invalidInput, this,
            [](const QString &typed) { ShowWarning(NullableDateEdit::refusalText(QString(), typed)); });
}

void SummaryWindow::build(Summary s)
{
    // From here on read m_s, as s has been moved from. The callbacks below run long after this
    // call and reach the Summary through the member.
    m_s = std::move(s);
    const SummaryQueries::Query &q = m_s.query;

    Description d;
    d.className = m_s.className;
    d.caption = m_s.caption;
    d.minimumSize = QSize(800, 600);
    d.criteria = m_s.before;
    // The window's own criteria come first and the counter continues after them. With none, the
    // period takes place 0, the filter 1, 查询 2, 打印预览 3 and 导出Excel 4.
    int at = int(d.criteria.size());
    d.criteria.append({m_s.checkCaption, m_s.check, Kind::Period, PeriodValue, {}, {0, at++}, {}, QStringLiteral("DTP_Star"),
                       QStringLiteral("DTP_End")});
    d.criteria.append({m_s.filterCaption, m_s.filterName, m_s.filterList.isEmpty() ? Kind::Text : Kind::Lookup, FilterValue,
                       m_s.filterList, {0, at++}});
    // printColumns() is evaluated now, from the stored layout, while the two lambdas run when the
    // user prints.
    d.buttons = {{"RzBitBtn_Search", "查询", Action::Search, {}, Place{0, at++}},
                 {"RzBitBtn_Print", "打印预览", Action::Print,
                  {printColumns(), [this] { return printReport(); }, [this] { return readyToPrint(); }}, Place{0, at++}}};
    if (m_s.exportTo)
        d.buttons.append({"RzBitBtn_Excel", "导出Excel", Action::Export, {}, Place{0, at++}});
    // Capturing q by value copies the whole query although q is a reference here, so the callback
    // does not depend on the local name.
    d.statement = [this, q](const Values &v) {
        SummaryQueries::Criteria c;
        const Value &period = v.value(PeriodValue);
        // The period counts only when ticked and with both dates valid; otherwise the list is not
        // limited by date.
        c.period = period.on && period.from.isValid() && period.to.isValid();
        c.from = period.from;
        c.to = period.to;
        c.filter = v.value(FilterValue).text;
        // Kept for lastCriteria(), so that a window can work on what was searched and not on what
        // the boxes hold by now.
        m_last = c;
        const SummaryQueries::Statement s = SummaryQueries::select(q, c);
        Statement out{s.sql, s.params};
        // The row statement has the same clause as the main one and so fits the same parameters;
        // the callback's argument is not needed.
        if (!s.rowSql.isEmpty())
            out.rowSql = [rows = s.rowSql](const QString &) { return rows; };
        return out;
    };

    Result &r = d.result;
    r.dataSet = QStringLiteral("ADOQ_YiQiSheBei");
    r.grid = QStringLiteral("DBGridEh_YQ_Query");
    r.key = q.key;
    r.columns = m_s.columns;
    // The grid marks a clicked title; the rows keep the query's order.
    for (Column &c : r.columns)
        c.sortKey = QString::fromLatin1(c.field);
    r.dateTimes = m_s.dateTimes;
    r.money = m_s.money;
    r.calcs = m_s.calcs;
    // Totalled by the database together with the row count, which is why select() also puts these
    // columns into rowSql.
    r.countedSums = q.sums;
    r.order = SummaryQueries::orderBy(q);
    r.sorting = Sorting::MarkerOnly;
    if (m_s.exportTo)
        d.exportMember = [this] { return exportMember(); };
    // The controls exist only after this call, so the lookups by object name below have to follow
    // it.
    QueryWindow::build(std::move(d));

    // Rows with equal order columns would otherwise have no fixed sequence, and a page boundary
    // could repeat or skip one.
    dataSet()->setTieBreak({q.key});
    // A period's records run long: the grid and the print read them a page at a time, counted
    // and totalled by the database, at any length.
    dataSet()->setPaging(DataSet::Paging::Always);
    const int year = QDate::currentDate().year();
    // The current calendar year is set before keepDates() is connected, so each box starts with a
    // valid date to fall back on.
    dateBox(QStringLiteral("DTP_Star"))->setDate(QDate(year, 1, 1));
    dateBox(QStringLiteral("DTP_End"))->setDate(QDate(year, 12, 31));
    for (const char *name : {"DTP_Star", "DTP_End"})
        keepDates(dateBox(QString::fromLatin1(name)));
    findChild<QCheckBox *>(m_s.check)->setChecked(m_s.ticked);
    // The box is a combo only when the Summary has a filterList; for a plain text box the lookup
    // gives null.
    if (auto *combo = findChild<QComboBox *>(m_s.filterName))
        combo->setMaxVisibleItems(20);

    DataGrid *g = grid();
    g->view()->horizontalHeader()->setFont(MdiChild::formFont(font(), 13));
    if (!m_s.group.isEmpty())
        g->setColumnGroup(m_s.group, m_s.groupFields);
    // Hiding happens in the view alone; the column stays in the model.
    for (const QString &f : m_s.hidden)
        g->view()->setColumnHidden(g->model()->columnOf(f), true);
    if (m_s.ledger) {
        const QString name = QStringLiteral("SheBeiMingCheng");
        g->setFooter(name, DataGrid::FooterKind::Count);
        // The footer hands over a double; the cast prints 12 and not a fraction.
        g->setFooterFormat(name, [](double n) { return QStringLiteral("共 %1 条记录").arg(qlonglong(n)); });
        g->setFooterStyle(name, Qt::AlignCenter);
    }
}

// Follows the start box as it stands now, not the last search, and falls back to the current year
// if that date is invalid.
QString SummaryWindow::yearText() const
{
    const QDate from = dateBox(QStringLiteral("DTP_Star"))->date();
    return QString::number(from.isValid() ? from.year() : QDate::currentDate().year()) + QStringLiteral("年度");
}

// Needs exportTo to be set, as it is dereferenced without a check; build() installs the callback
// only in that case. An override should start from this result and add to it.
GridExport::Member SummaryWindow::exportMember() const
{
    const Export &e = *m_s.exportTo;
    GridExport::Member m;
    m.title = e.title;
    m.titleColumn = e.titleColumn;
    m.titleFont = {QStringLiteral("宋体"), 22, true};
    m.headerRow = 3;
    m.headerFont = {QStringLiteral("宋体"), 10, true};
    m.dataFont = {QStringLiteral("宋体"), 10, false};
    m.lineFont = {QStringLiteral("宋体"), 10, false};
    // Every cell is text except the unit price.
    m.typing = GridExport::Typing::Text;
    m.numericFields = {QStringLiteral("DanJia")};
    m.borderLastColumn = e.lastColumn;
    m.footerRow = 2;
    m.preparer = true;
    m.dateLabel = QStringLiteral("打印时间：");
    m.dateColumn = 7;
    m.dateFormat = QStringLiteral("yyyy-MM-dd");
    return m;
}

// ---- the print: the layout, its variables and the columns it reads

QStringList SummaryWindow::printColumns() const
{
    // A field printed twice is read once, and empty columns ask for nothing. printReport() uses
    // the positions in this list as model columns, so both must work from the same layout.
    QStringList cols;
    for (const PrintColumn &c : m_s.layout.columns)
        if (c.field && !cols.contains(QString::fromLatin1(c.field)))
            cols << QString::fromLatin1(c.field);
    return cols;
}

QHash<QString, QString> SummaryWindow::printVariables() const
{
    QHash<QString, QString> v;
    const QString year = yearText();
    // Both names stand for the same year text: TempPara is used under the title, StrYear in the
    // page header.
    v.insert(QStringLiteral("TempPara"), year);
    v.insert(QStringLiteral("StrYear"), year);
    if (m_s.layout.companyName)
        v.insert(QStringLiteral("CompanyName"), ConfiguredCompanyName());
    return v;
}

namespace {
ReportText text(const QString &t, double x, double width, Qt::Alignment align, double size, bool bold = false,
                ReportFace face = ReportFace::Body)
{
    ReportText r;
    r.text = t;
    r.x = x;
    r.width = width;
    r.align = align;
    r.pointSize = size;
    r.bold = bold;
    r.face = face;
    return r;
}
}

// The base knows no totals of its own; a window with a Given column overrides this, or the cell
// stays empty.
QString SummaryWindow::givenTotal(const QString &) const
{
    return QString();
}

// A4 with 10 mm margins; the title and the column headings in the heading face (黑体), the rest
// in the body's (宋体). The totals come from the database's count and sums of the whole result
// and from the window's own totals, never from reading the rows.
Report SummaryWindow::printReport() const
{
    const Layout &l = m_s.layout;
    Report r;
    r.documentName = m_s.caption;
    r.pageSize = QPageSize::A4;
    r.orientation = l.portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    r.margin = 10;
    r.headerFace = ReportFace::Heading;
    r.variables = printVariables();
    // The company's line only when there is a name to print.
    if (l.companyName && !r.variables.value(QStringLiteral("CompanyName")).isEmpty())
        r.title << ReportLine{{text(QStringLiteral("[CompanyName]"), 0, 0, Qt::AlignHCenter, 16, true, ReportFace::Heading)}};
    r.title << ReportLine{{text(l.title, 0, 0, Qt::AlignHCenter, 16, true, ReportFace::Heading)}};
    // Landscape leaves 297 - 20 = 277 mm, portrait 190. The 40 mm year box is centred by its left
    // edge, (277 - 40) / 2 = 118.5.
    const double pageWidth = (l.portrait ? 210 : 297) - 2 * r.margin;
    r.title << ReportLine{{text(QStringLiteral("[TempPara]"), (pageWidth - 40) / 2, 40, Qt::AlignHCenter, 10)}};
    r.pageHeader << ReportLine{{text(QStringLiteral("[StrYear]"), 0, 0, Qt::AlignRight, 10)}};

    // The row number is a column of the report alone, which is why totalsLabelColumn counts from 0
    // here and from 1 for the layout's columns.
    ReportColumn number;
    number.modelColumn = ReportColumn::RowNumber;
    number.title = QStringLiteral("序号");
    number.width = 10;
    number.align = Qt::AlignCenter;
    r.columns << number;
    const QStringList cols = printColumns();
    // A data set that is missing or not open counts as 0 rows, so the layout can be built before a
    // search.
    const int rows = dataSet() && dataSet()->isOpen() ? dataSet()->recordCount() : 0;
    for (const PrintColumn &c : l.columns) {
        ReportColumn rc;
        const QString field = c.field ? QString::fromLatin1(c.field) : QString();
        // The index is into printColumns(), not the grid; -1 marks a column with no data, left
        // blank for filling in by hand.
        rc.modelColumn = c.field ? int(cols.indexOf(field)) : -1;
        rc.title = QString::fromUtf8(c.title);
        rc.width = c.width;
        if (c.group)
            rc.group = QString::fromUtf8(c.group);
        switch (c.total) {
        case PrintTotal::None:
            break;
        case PrintTotal::Sum:
            rc.total = ReportTotal::Sum;
            rc.decimals = c.decimals;
            rc.align = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case PrintTotal::Count:
            rc.total = ReportTotal::Given;
            // Goes in as finished text, since a count belongs to the whole result and not to this
            // field's values.
            rc.totalText = QStringLiteral("共 %1 条记录").arg(rows);
            break;
        case PrintTotal::Given:
            rc.total = ReportTotal::Given;
            // Asked while the report is being built, so the window's own total has to be ready by
            // then; readyToPrint() is the place to wait for it.
            rc.totalText = givenTotal(field);
            rc.align = Qt::AlignRight | Qt::AlignVCenter;
            break;
        }
        r.columns << rc;
    }
    r.totalsLabel = l.totalsLabel;
    r.totalsLabelColumn = l.totalsLabelColumn;
    // Three equal parts of the page width, about 92.3 mm each in landscape, aligned left, centre
    // and right so that the line spans the page.
    r.summary << ReportLine{{text(QStringLiteral("编制："), 0, pageWidth / 3, Qt::AlignLeft, 10),
                             text(QStringLiteral("复核："), pageWidth / 3, pageWidth / 3, Qt::AlignHCenter, 10),
                             text(QStringLiteral("日期：[#Date]"), 2 * pageWidth / 3, pageWidth / 3, Qt::AlignRight, 10)},
                            10};
    return r;
}
