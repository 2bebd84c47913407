/*
 * Lays a report out on a printer's pages and paints them, either as a table whose rows may break
 * across pages or as sheets of barcode labels. Cell texts come through ReportRows, which hides the
 * kind of model behind them. beginPaginate takes the measurements and clears the count; measure or
 * measureUntil then records a Start (row and line within it) for each page, and finishPages places
 * the summary. paintPage lays rows out afresh between two neighbouring Starts, so painting has to
 * break lines and size bands exactly as measuring did. Both need m_device, whose pixels are the
 * unit throughout.
 */
#include "office/ReportRenderer.h"
#include "office/Barcode.h"
#include "office/ReportPreview.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {
// The lines of text in a box of this width: words kept whole where they fit, broken anywhere
// else; "\n" breaks a line.
QStringList wrapText(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    // An empty text still counts as one line, so that an empty cell keeps its row one line high.
    if (text.isEmpty())
        return {QString()};
    const QFontMetricsF fm(font, device);
    // Most of the work is skipped for a text that fits as it stands; only the others go through
    // QTextLayout.
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width)
        return {text};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // QTextLayout doesn't break at "\n", only at Unicode's line separator. "\r\n" was reduced
    // first, or the "\r" would stay in the text.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font, device);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A narrow column less its padding can come out at zero or below; one pixel is the least
        // width given to the layout.
        line.setLineWidth(std::max(1.0, width));
        QString part = t.mid(line.textStart(), line.textLength());
        // The separator and the spaces at a break belong to the line's text range. Left in, they
        // would push centred or right-aligned text off its place.
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back() == QLatin1Char(' ')))
            part.chop(1);
        out << part;
    }
    layout.endLayout();
    return out.isEmpty() ? QStringList{QString()} : out;
}
}


double ReportRows::sum(int column) const
{
    double total = 0;
    const int n = rowCount();
    for (int r = 0; r < n; ++r) {
        bool ok = false;
        const double v = text(r, column).toDouble(&ok);
        if (ok)
            total += v;
    }
    return total;
}

namespace {
// Any model, cell by cell.
class ModelRows : public ReportRows {
public:
    explicit ModelRows(const QAbstractItemModel *model) : m_model(model) {}
    // A null model reads as no rows and no columns, which keeps callers that check the counts from
    // reaching text(). The model is not owned and must outlive this object.
    int rowCount() const override { return m_model ? m_model->rowCount() : 0; }
    int columnCount() const override { return m_model ? m_model->columnCount() : 0; }
    QString text(int row, int column) const override
    {
        return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
    }
    // Reads the edit role rather than the displayed text, so that a number shown with separators
    // or a unit can still be added. Values that don't convert are left out.
    double sum(int column) const override
    {
        double total = 0;
        const int n = rowCount();
        for (int r = 0; r < n; ++r) {
            bool ok = false;
            const double v = m_model->data(m_model->index(r, column), Qt::EditRole).toDouble(&ok);
            if (ok)
                total += v;
        }
        return total;
    }

private:
    const QAbstractItemModel *m_model;
};

// A DataSetModel's texts, its DataSet read a run or a walk at a time; totals by DataSet::sum.
class DataSetRows : public ReportRows {
public:
    explicit DataSetRows(const DataSetModel *model) : m_model(model) {}
    int rowCount() const override { return m_model->rowCount(); }
    int columnCount() const override { return m_model->columnCount(); }
    QString text(int row, int column) const override { return m_model->displayText(row, column); }
    double sum(int column) const override
    {
        const DataSet *ds = m_model->dataSet();
        // fieldIndex is given the field behind the model's column. Without a data set, or with a
        // field it doesn't know, the total is 0.
        const int f = ds ? ds->fieldIndex(m_model->fieldAt(column)) : -1;
        return f < 0 ? 0.0 : ds->sum(f);
    }
    void prepare(int first, int count) const override
    {
        if (const DataSet *ds = m_model->dataSet())
            ds->holdRows(first, count);
    }
    // The caller keeps the returned pointer for as long as it reads rows in order from this one
    // on. Though typed as void, the shared_ptr still destroys a SequentialRead when its last copy
    // goes. A data set that isn't paged has no walk, so null is a normal answer.
    std::shared_ptr<void> walk(int from) const override
    {
        const DataSet *ds = m_model->dataSet();
        if (!ds || !ds->isPaged())
            return nullptr;
        return std::make_shared<DataSet::SequentialRead>(*ds, from);
    }

private:
    const DataSetModel *m_model;
};
}

// A DataSetModel is tried first because it would pass as a plain model too and lose its paged
// reading and its own sums. A null model fails the cast and ends as an empty ModelRows.
std::shared_ptr<ReportRows> ReportRows::of(const QAbstractItemModel *model)
{
    if (const auto *dsm = qobject_cast<const DataSetModel *>(model))
        return std::make_shared<DataSetRows>(dsm);
    return std::make_shared<ModelRows>(model);
}

ReportRenderer::ReportRenderer(const Report &report, const QAbstractItemModel *model)
    : ReportRenderer(report, ReportRows::of(model))
{
}

// The date is taken once here, so all pages carry the same day even if printing runs past
// midnight.
ReportRenderer::ReportRenderer(const Report &report, std::shared_ptr<ReportRows> rows)
    : m_report(report), m_rows(std::move(rows)), m_today(QDate::currentDate())
{
}

ReportRenderer::~ReportRenderer() = default;

// While counting goes on, the last Start belongs to a page still being filled and isn't counted.
// With Starts for pages 1 to 4 the answer is 3 until finishPages or the label layout sets m_done,
// then 4.
int ReportRenderer::pageCount() const
{
    if (m_done)
        return int(m_starts.size());
    return std::max(0, int(m_starts.size()) - 1);
}

// Replaces each [name] that is in the table, in one pass from left to right; the values put in
// aren't searched again. An unknown name stays as written, and so does the rest of a text whose
// bracket is never closed.
QString ReportRenderer::expand(const QString &text, const QHash<QString, QString> &variables)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        const auto it = variables.constFind(name);
        if (it != variables.cend()) {
            out += *it;
            i = close + 1;
        } else {
            out += QLatin1Char('[');   // not a variable: keep it and look on after the bracket
            // Going on just after the bracket, not after the "]", lets a variable inside an
            // unknown pair be found. With #Page at 3, "[a[#Page]" becomes "[a3".
            i = open + 1;
        }
    }
    return out;
}

// 25.4 mm make an inch: at 600 dots per inch, 0.8 mm is about 18.9 pixels. The result stays
// fractional; rounding is left to the caller.
double ReportRenderer::mm(double millimetres) const
{
    return millimetres * m_dpi / 25.4;
}

// Sized in the printer's pixels, so that a page painted on an image scaled to it is the page
// laid out for the printer.
QFont ReportRenderer::font(double pointSize, bool bold, ReportFace face) const
{
    QFont f;
    f.setFamilies(face == ReportFace::Heading ? m_report.headingFamilies : m_report.fontFamilies);
    // 72 points make an inch, so 10 points at 600 dots per inch give 83 pixels. At least 1, since
    // Qt refuses a pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(pointSize * m_dpi / 72.0))));
    f.setBold(bold);
    return f;
}

// The page index counts from 0 and is shown from 1. The built-in names are put in last and win
// over report variables of the same name. pagesText stands in for the number of pages until
// counting is done, when the true number replaces it.
QHash<QString, QString> ReportRenderer::variablesFor(int page, const QString &pagesText) const
{
    QHash<QString, QString> v = m_report.variables;
    v.insert(QStringLiteral("#Page"), QString::number(page + 1));
    v.insert(QStringLiteral("#Pages"), m_done ? QString::number(m_starts.size()) : pagesText);
    v.insert(QStringLiteral("#Year"), QString::number(m_today.year()));
    v.insert(QStringLiteral("#Month"), QString::number(m_today.month()));
    v.insert(QStringLiteral("#Day"), QString::number(m_today.day()));
    v.insert(QStringLiteral("#Date"), m_today.toString(QStringLiteral("yyyy-MM-dd")));
    return v;
}

// A column outside the source gives an empty text instead of reading the model out of range. The
// row isn't checked; callers keep it below m_rowCount.
QString ReportRenderer::modelText(int row, int modelColumn) const
{
    if (!m_rows || modelColumn < 0 || modelColumn >= m_rows->columnCount())
        return QString();
    return m_rows->text(row, modelColumn);
}

// The totals row, made when it is first measured: the source's totals (the database's sums
// of a paged list), or given.
void ReportRenderer::makeTotals() const
{
    if (m_totalsMade)
        return;
    // m_totals is filled once per pagination, and beginPaginate clears it. Later measuring,
    // painting and searching of the totals row then cost no further sum.
    m_totalsMade = true;
    m_totals.clear();
    const QList<ReportColumn> &cols = m_report.columns;
    for (int c = 0; c < cols.size(); ++c) {
        const ReportColumn &col = cols.at(c);
        QString text;
        switch (col.total) {
        case ReportTotal::Count:
            text = QString::number(m_rowCount);
            break;
        case ReportTotal::Sum:
            // A sum over a column the source doesn't have is shown as 0, with the column's
            // decimals.
            text = QString::number(m_rows && col.modelColumn >= 0 && col.modelColumn < m_rows->columnCount()
                                       ? m_rows->sum(col.modelColumn) : 0.0,
                                   'f', col.decimals);
            break;
        case ReportTotal::Given:
            text = col.totalText;
            break;
        case ReportTotal::None:
            // The label can only stand in a column without a total of its own.
            if (c == m_report.totalsLabelColumn)
                text = m_report.totalsLabel;
            break;
        }
        m_totals << text;
    }
}

QString ReportRenderer::cellText(int row, int column) const
{
    // Rows are numbered through to the totals: with 40 data rows, 0 to 39 come from the source and
    // 40 is the totals row, which has no row in the model.
    if (row >= m_rowCount) {   // the totals row
        makeTotals();
        return column < m_totals.size() ? m_totals.at(column) : QString();
    }
    const ReportColumn &c = m_report.columns.at(column);
    if (c.modelColumn == ReportColumn::RowNumber)
        return QString::number(row + 1);
    const QString text = modelText(row, c.modelColumn);
    return c.trimmed ? text.trimmed() : text;
}

// The lines of a cell of the column. A text whose characters' advances add up to well within
// the column is one line without being shaped; measuring and painting both come this way.
QStringList ReportRenderer::cellLines(const QString &text, int column) const
{
    // The padding on both sides is taken off here and again where the lines are drawn; the two
    // have to agree or text would run over the cell's edge.
    const double width = m_colW.at(column) - 2 * m_pad;
    double w = 0;
    bool quick = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Control characters, "\n" among them, need the real line breaking. Surrogate halves and
        // combining marks have no width of their own to add up, so these texts are measured as a
        // whole.
        if (u < 0x20 || (u >= 0x300 && (ch.isSurrogate() || ch.category() == QChar::Mark_NonSpacing))) {
            quick = false;
            break;
        }
        // The table has a slot for every 16-bit value, so the index can't run out of range. A
        // negative entry means not measured yet, and each character is measured at most once per
        // pagination.
        float &a = m_advance[u];
        if (a < 0)
            a = float(QFontMetricsF(m_bodyFont, m_device).horizontalAdvance(ch));
        w += a;
        // Single advances leave out kerning and shaping, so 3 percent is kept in reserve: in a
        // 1000 pixel column, a text adding up to more than 970 is sent to wrapText.
        if (w > width * 0.97) {
            quick = false;
            break;
        }
    }
    if (quick)
        return {text};
    return wrapText(text, m_bodyFont, m_device, width);
}

// The tallest cell sets the row's height. A report without columns still gives 1, so measureRow
// has something to place.
int ReportRenderer::rowLines(int row) const
{
    int lines = 1;
    for (int c = 0; c < m_report.columns.size(); ++c)
        lines = std::max(lines, int(cellLines(cellText(row, c), c).size()));
    return lines;
}

// A line without a fixed height takes its tallest text's line spacing plus 15 percent; one with
// neither height nor texts takes no room. paintBand repeats this sum, and a change to one has to
// be made in the other, or bands would overlap the rows.
double ReportRenderer::bandHeight(const ReportBand &band) const
{
    double h = 0;
    for (const ReportLine &line : band) {
        double lh = line.height > 0 ? mm(line.height) : 0;
        if (lh <= 0)
            for (const ReportText &t : line.items)
                lh = std::max(lh, QFontMetricsF(font(t.pointSize, t.bold, t.face), m_device).lineSpacing() * 1.15);
        h += lh;
    }
    return h;
}

void ReportRenderer::setUpPrinter(QPrinter *printer) const
{
    const double m = m_report.margin;
    printer->setPageLayout(QPageLayout(QPageSize(m_report.pageSize), m_report.orientation, QMarginsF(m, m, m, m),
                                       QPageLayout::Millimeter));
    printer->setDocName(m_report.documentName);
}

// Page breaks depend on resolution and page layout alone here, so a second printer that matches in
// both can use the Starts already found.
bool ReportRenderer::isPaginatedFor(const QPrinter *printer) const
{
    return m_dpi == printer->resolution() && m_laidFor.isEquivalentTo(printer->pageLayout());
}

int ReportRenderer::paginate(QPrinter *printer)
{
    beginPaginate(printer);
    while (!measure(1000)) {
    }
    return pageCount();
}

// Starts the count anew for this printer. The printer is kept by pointer for font metrics, so it
// has to live until m_device is changed or cleared. The order matters: m_dpi comes before any call
// of mm or font, since both use it.
void ReportRenderer::beginPaginate(QPrinter *printer)
{
    // Ends a walk left from an earlier count, which would go on from the wrong row.
    m_walk.reset();
    m_device = printer;
    m_laidFor = printer->pageLayout();
    m_dpi = printer->resolution();
    const QRect paint = printer->pageLayout().paintRectPixels(int(m_dpi));
    m_width = paint.width();
    m_height = paint.height();
    // The widths belong to one font at one resolution, so they are thrown away with each
    // pagination.
    m_advance.assign(65536, -1.0f);
    m_bodyFont = font(m_report.bodyPointSize, false);
    const QFont &body = m_bodyFont;
    const QFont head = font(m_report.headerPointSize, m_report.headerBold, m_report.headerFace);
    m_lineHeight = QFontMetricsF(body, printer).lineSpacing();
    const double headLine = QFontMetricsF(head, printer).lineSpacing();
    m_pad = mm(0.8);
    m_rowCount = m_rows ? m_rows->rowCount() : 0;
    m_starts.clear();
    m_summaryPage = -1;
    m_totals.clear();
    m_totalsMade = false;

    if (m_report.layout == ReportLayout::Labels) {
        const int per = labelsPerPage();
        // Rounds up: 50 rows at 24 a page give (50 + 23) / 24 = 3 pages, starting at rows 0, 24
        // and 48. No rows still give one page.
        const int pages = std::max(1, (m_rowCount + per - 1) / per);
        for (int i = 0; i < pages; ++i)
            m_starts.push_back(Start{i * per, 0});
        m_allRows = m_rowCount;
        // Labels all have the same size, so nothing is left to measure and the count is complete
        // at once.
        m_done = true;
        return;
    }

    // Columns and their titles.
    m_colX.clear();
    m_colW.clear();
    m_titleLines.clear();
    m_groupLines.clear();
    m_groupW.clear();
    const QList<ReportColumn> &cols = m_report.columns;
    double x = 0;
    int groupLines = 0;
    for (int c = 0; c < cols.size(); ++c) {
        const double w = mm(cols.at(c).width);
        m_colX << x;
        m_colW << w;
        x += w;
        m_titleLines << wrapText(cols.at(c).title, head, printer, w - 2 * m_pad);
        const QString &group = cols.at(c).group;
        // Only the first column of a run of neighbours with the same group gets a width, the sum
        // of the run; the others keep 0. Groups "", A, A over widths 10, 20 and 30 mm give 0, 50
        // mm and 0, and paintTitles draws a group heading only where the width is above 0.
        double runW = 0;
        if (!group.isEmpty() && (c == 0 || cols.at(c - 1).group != group))
            for (int k = c; k < cols.size() && cols.at(k).group == group; ++k)
                runW += mm(cols.at(k).width);
        m_groupW << runW;
        m_groupLines << (runW > 0 ? wrapText(group, head, printer, runW - 2 * m_pad) : QStringList());
        groupLines = std::max(groupLines, int(m_groupLines.back().size()));
    }
    m_groupHeight = groupLines > 0 ? groupLines * headLine + 2 * m_pad : 0;
    // A grouped column needs room for the group heading above its own title, so the two heights
    // are added before the tallest column is taken.
    m_titleRowHeight = 0;
    for (int c = 0; c < cols.size(); ++c)
        m_titleRowHeight = std::max(m_titleRowHeight, m_titleLines.at(c).size() * headLine + 2 * m_pad
                                                          + (cols.at(c).group.isEmpty() ? 0 : m_groupHeight));

    bool anyTotal = false;
    for (const ReportColumn &c : cols)
        anyTotal = anyTotal || c.total != ReportTotal::None;
    m_totalsMade = false;
    // One total in any column adds a single row after the data, which is then measured, broken and
    // painted like the others.
    m_allRows = m_rowCount + (anyTotal ? 1 : 0);

    m_titleH = bandHeight(m_report.title);
    m_headerH = bandHeight(m_report.pageHeader);
    // Rows may reach down to here; the footer's height is kept free on every page.
    m_limit = m_height - bandHeight(m_report.pageFooter);
    // The lines of one row that fit on an empty page after the first. With a limit of 6600, a
    // header of 300, titles of 200, a pad of 19 and lines of 100, that is 6062 / 100, so 60.
    // measureRow uses it to tell a row worth moving from one that has to be split.
    m_freshFit = std::max(1, int(std::floor((m_limit - m_headerH - m_titleRowHeight - 2 * m_pad) / m_lineHeight)));
    m_row = 0;
    m_line = 0;
    m_done = false;
    newPage(true);
    // The first page's rows (at most as many as fit, and the one after) in one statement; the
    // rest through a walk once the first page is counted, so that page 1 shows at once.
    if (m_rowCount > 0 && m_rows)
        m_rows->prepare(0, int(std::floor((m_limit - m_y) / (m_lineHeight + 2 * m_pad))) + 1);
}

// Waits for the second Start, that is until page 1 is full, and leaves out the totals row, which
// the source doesn't hold. Called before each row, it does nothing once a walk is open.
void ReportRenderer::startWalk()
{
    if (!m_walk && m_starts.size() >= 2 && m_row < m_rowCount && m_rows)
        m_walk = m_rows->walk(m_row);
}

// Records where the page begins, so m_row and m_line must already stand at the first line not yet
// placed. Only page 1 has the title above its header. m_pieces turns true once the page holds some
// part of a row.
void ReportRenderer::newPage(bool first)
{
    m_starts.push_back(Start{m_row, m_line});
    m_y = (first ? m_titleH : 0) + m_headerH + m_titleRowHeight;
    m_pieces = false;
}

// The next row (or what is left of it) onto the pages.
void ReportRenderer::measureRow()
{
    const int total = rowLines(m_row);
    while (m_line < total) {
        // Each piece has its own padding above and below, so both are taken off before the lines
        // are counted.
        const int fit = int(std::floor((m_limit - m_y - 2 * m_pad) / m_lineHeight));
        const int remaining = total - m_line;
        int take = 0;
        if (fit >= remaining)
            take = remaining;
        else if (m_pieces && (remaining <= m_freshFit || fit < 1))
            take = 0;   // the row goes whole (or its rest goes) to the next page
        else
            take = std::max(1, fit);   // taller than a page: as much as fits here
        if (take == 0) {
            newPage(false);
            continue;
        }
        m_pieces = true;
        m_y += take * m_lineHeight + 2 * m_pad;
        m_line += take;
        if (m_line < total)
            newPage(false);
    }
    ++m_row;
    m_line = 0;
}

void ReportRenderer::finishPages()
{
    m_walk.reset();
    const double summaryH = bandHeight(m_report.summary);
    // The summary is never split. If it doesn't fit it goes to a new page, except on a first page
    // without rows, where moving it would only leave an empty page behind.
    if (summaryH > 0 && m_y + summaryH > m_limit && (m_pieces || m_starts.size() > 1))
        newPage(false);
    m_summaryPage = summaryH > 0 ? int(m_starts.size()) - 1 : -1;
    m_done = true;
}

// Searches the texts as they are printed, row numbers and totals included, one cell at a time; a
// match across two cells isn't found.
bool ReportRenderer::rowContains(int row, const QString &text) const
{
    for (int c = 0; c < m_report.columns.size(); ++c)
        if (cellText(row, c).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

std::shared_ptr<void> ReportRenderer::walkRows(int from) const
{
    return m_rows && from < m_rowCount ? m_rows->walk(from) : nullptr;
}

// Works for about the given time and returns whether counting is done. State stays in m_row,
// m_line and m_y, so the next call goes on where this one stopped. Without a device it does
// nothing.
bool ReportRenderer::measure(int maxMilliseconds)
{
    if (m_done || !m_device)
        return m_done;
    QElapsedTimer t;
    t.start();
    while (m_row < m_allRows) {
        startWalk();
        measureRow();
        // The clock is looked at after every 64th row only, so a slice can run over its time when
        // rows are slow to read.
        if ((m_row & 63) == 0 && t.elapsed() >= maxMilliseconds)
            return false;
    }
    finishPages();
    return true;
}

// Counts until that many pages are complete, with no time limit. A page is complete once the next
// one has started, so asking for page 1 reads on to the first row that no longer fits. False means
// only that more pages may follow.
bool ReportRenderer::measureUntil(int pages)
{
    while (!m_done && m_device && pageCount() < pages) {
        if (m_row < m_allRows) {
            startWalk();
            measureRow();
        }
        else
            finishPages();
    }
    return m_done;
}

// A page that doesn't exist gives the row after the last one, which callers can treat as nothing
// to read.
int ReportRenderer::firstRow(int page) const
{
    return page >= 0 && page < int(m_starts.size()) ? m_starts[size_t(page)].row : m_allRows;
}

int ReportRenderer::endRow(int page) const
{
    if (page + 1 < int(m_starts.size())) {
        const Start &next = m_starts[size_t(page) + 1];
        return next.line > 0 ? next.row + 1 : next.row;
    }
    return m_done ? m_allRows : m_row;
}

int ReportRenderer::pageOfRow(int row) const
{
    // A row not measured yet has no page, and -1 says so; the caller may ask again after more
    // counting.
    if (m_starts.empty() || row < 0 || (!m_done && row >= m_row))
        return -1;
    // The last page whose first row is at or before the row.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row, [](int r, const Start &s) { return r < s.row; });
    // For a split row this is the page with its last piece: with pages starting at rows 0, 7, 7
    // and 9, row 7 gives index 2. A page still being filled gives -1, as paintPage would refuse
    // it.
    const int page = int(it - m_starts.begin()) - 1;
    return page < pageCount() ? page : -1;
}

QRectF ReportRenderer::paperRect() const
{
    return m_laidFor.fullRectPixels(int(m_dpi));
}

QRectF ReportRenderer::paintRect() const
{
    return m_laidFor.paintRectPixels(int(m_dpi));
}

double ReportRenderer::paintBand(QPainter &p, const ReportBand &band, double y, const QHash<QString, QString> &vars) const
{
    for (const ReportLine &line : band) {
        double lh = line.height > 0 ? mm(line.height) : 0;
        if (lh <= 0)
            for (const ReportText &t : line.items)
                lh = std::max(lh, QFontMetricsF(font(t.pointSize, t.bold, t.face), m_device).lineSpacing() * 1.15);
        for (const ReportText &t : line.items) {
            const double x = mm(t.x);
            // Without a width of its own, a text may run to the right edge of the page, which is
            // also what it is aligned to.
            const double w = t.width > 0 ? mm(t.width) : m_width - x;
            p.setFont(font(t.pointSize, t.bold, t.face));
            p.drawText(QRectF(x, y, w, lh), int(t.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                       expand(t.text, vars));
        }
        y += lh;
    }
    return y;
}

// Uses the lines and heights beginPaginate worked out. A column without a group has one cell over
// the full height; a grouped one has its title below the group's cell.
void ReportRenderer::paintTitles(QPainter &p, double y) const
{
    if (m_report.columns.isEmpty())
        return;
    p.setFont(font(m_report.headerPointSize, m_report.headerBold, m_report.headerFace));
    const double lh = QFontMetricsF(p.font(), m_device).lineSpacing();
    auto centred = [&](const QRectF &cell, const QStringList &lines) {
        if (m_report.gridLines)
            p.drawRect(cell);
        const double top = cell.y() + (cell.height() - lines.size() * lh) / 2;
        for (int k = 0; k < lines.size(); ++k)
            p.drawText(QRectF(cell.x() + m_pad, top + k * lh, cell.width() - 2 * m_pad, lh),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(k));
    };
    for (int c = 0; c < m_report.columns.size(); ++c) {
        if (m_report.columns.at(c).group.isEmpty()) {
            centred(QRectF(m_colX.at(c), y, m_colW.at(c), m_titleRowHeight), m_titleLines.at(c));
            continue;
        }
        if (m_groupW.at(c) > 0)
            centred(QRectF(m_colX.at(c), y, m_groupW.at(c), m_groupHeight), m_groupLines.at(c));
        centred(QRectF(m_colX.at(c), y + m_groupHeight, m_colW.at(c), m_titleRowHeight - m_groupHeight), m_titleLines.at(c));
    }
}

// Paints from the stored Starts alone, so pages can be painted in any order and while later ones
// are still being counted. A page not complete yet is refused. The row markRow, if it is on the
// page, gets a coloured background.
void ReportRenderer::paintPage(QPainter &p, int page, const QString &pagesText, int markRow) const
{
    if (page < 0 || page >= pageCount() || !m_device)
        return;
    QPen pen(Qt::black);
    pen.setWidthF(mm(0.2));
    p.setPen(pen);
    const QHash<QString, QString> vars = variablesFor(page, pagesText);
    const double footerH = bandHeight(m_report.pageFooter);
    if (m_report.layout == ReportLayout::Labels) {
        paintLabels(p, page);
        paintBand(p, m_report.pageFooter, m_height - footerH, vars);
        return;
    }
    const bool first = page == 0;
    if (first)
        paintBand(p, m_report.title, 0, vars);
    const double tableTop = (first ? m_titleH : 0) + m_headerH;
    paintBand(p, m_report.pageHeader, first ? m_titleH : 0, vars);
    paintTitles(p, tableTop);

    // The page's rows, read in one go, laid out again from its first line.
    const Start s = m_starts[size_t(page)];
    // An uncompleted count still has a next Start here, as pageCount leaves the open page out; the
    // other case is the last page, which runs to the end of all rows.
    const Start e = page + 1 < int(m_starts.size()) ? m_starts[size_t(page) + 1] : Start{m_allRows, 0};
    // The page's last row is included if it carries over, and the totals row is cut off, since the
    // source can't prepare it.
    const int dataEnd = std::min(e.line > 0 ? e.row + 1 : e.row, m_rowCount);
    if (m_rows && dataEnd > s.row)
        m_rows->prepare(s.row, dataEnd - s.row);
    p.setFont(font(m_report.bodyPointSize, false));
    double y = tableTop + m_titleRowHeight;
    for (int r = s.row; r < e.row || (r == e.row && e.line > 0); ++r) {
        QList<QStringList> cells;
        int lines = 1;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            cells << cellLines(cellText(r, c), c);
            lines = std::max(lines, int(cells.back().size()));
        }
        const int from = r == s.row ? s.line : 0;
        const int to = r == e.row ? e.line : lines;
        if (to <= from)
            continue;
        const double height = (to - from) * m_lineHeight + 2 * m_pad;
        // Filled before the grid and the texts, which would otherwise be covered.
        if (r == markRow && !m_report.columns.isEmpty())
            p.fillRect(QRectF(0, y, m_colX.back() + m_colW.back(), height), QColor(255, 236, 139));
        for (int c = 0; c < m_report.columns.size(); ++c) {
            const QRectF cell(m_colX.at(c), y, m_colW.at(c), height);
            if (m_report.gridLines)
                p.drawRect(cell);
            const QStringList &ls = cells.at(c);
            const Qt::Alignment h = m_report.columns.at(c).align & Qt::AlignHorizontal_Mask;
            // Every cell starts at the top of its row.
            for (int k = from; k < to && k < ls.size(); ++k)
                p.drawText(QRectF(cell.x() + m_pad, y + m_pad + (k - from) * m_lineHeight, cell.width() - 2 * m_pad, m_lineHeight),
                           int(h) | Qt::AlignVCenter | Qt::TextSingleLine, ls.at(k));
        }
        y += height;
    }
    // The summary follows right below the last row, at the height finishPages checked it against.
    if (page == m_summaryPage)
        paintBand(p, m_report.summary, y, vars);
    paintBand(p, m_report.pageFooter, m_height - footerH, vars);
}

// Prints the pages from fromPage to toPage, both counted from 1; a toPage of 0 or less means the
// last. Returns false if the printer can't be started or fails on the way.
bool ReportRenderer::render(QPrinter *printer, int fromPage, int toPage)
{
    // Measured for another printer with the same page: its count serves.
    QPrinter *const measuredOn = m_device;
    const bool same = m_device && isPaginatedFor(printer);
    if (!same)
        beginPaginate(printer);
    // A matching count is kept, but metrics now have to come from the printer being painted on.
    // Counting that was begun elsewhere is finished here first, since the range and the number of
    // pages need the full count.
    m_device = printer;
    while (!measure(1000)) {
    }
    const int pages = pageCount();
    const int from = std::clamp(fromPage, 1, pages) - 1;
    // Numbers out of range are pulled in: of 10 pages, 3 to 20 prints 3 to 10, and 3 to 2 prints
    // page 3 alone.
    const int to = toPage <= 0 ? pages - 1 : std::clamp(toPage, from + 1, pages) - 1;
    QPainter p;
    bool ok = p.begin(printer);
    if (ok) {
        // A range's rows in order through one statement; a page alone reads its own.
        const std::shared_ptr<void> walk = to > from ? walkRows(firstRow(from)) : nullptr;
        for (int i = from; i <= to && ok; ++i) {
            // The painter's start opens the first page itself, so a new one is asked for only
            // between pages.
            if (i > from && !printer->newPage()) {
                ok = false;
                break;
            }
            paintPage(p, i);
        }
        // end() comes first so that it runs even after a failure; the other way round, a false ok
        // would skip it.
        ok = p.end() && ok;
    }
    // The printer may not outlive this call: measure on the first one again, or on none.
    m_device = same ? measuredOn : nullptr;
    return ok;
}

bool ReportRenderer::writePdf(const QString &path, int fromPage, int toPage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The layout has to be set before render, which paginates for the printer as it finds it.
    setUpPrinter(&printer);
    return render(&printer, fromPage, toPage);
}

void ReportRenderer::preview(QWidget *parent)
{
    // A grid cell still being typed into is printed with the rest (or, refused, prints nothing).
    if (!DataGrid::commitOpenEditors(parent))
        return;
    {
        ReportPreview dialog(this, parent);
        Prompt::current()->execDialog(&dialog);
    }
    m_device = nullptr;   // the preview's printer is gone
}

bool ReportRenderer::print(QWidget *parent)
{
    if (!DataGrid::commitOpenEditors(parent))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPrint"));
    if (Prompt::current()->execDialog(&dialog) != QDialog::Accepted)
        return false;
    // The dialog may have changed paper or resolution; render compares the printer as it is now
    // and counts again if it differs.
    return render(&printer);
}

// Never below 1, since beginPaginate divides by it.
int ReportRenderer::labelsPerPage() const
{
    return std::max(1, m_report.labels.columns) * std::max(1, m_report.labels.rows);
}

void ReportRenderer::paintLabels(QPainter &p, int page) const
{
    const ReportLabels &l = m_report.labels;
    const int cols = std::max(1, l.columns), rowsPerPage = std::max(1, l.rows);
    const double top = bandHeight(m_report.pageHeader);
    if (top > 0)
        paintBand(p, m_report.pageHeader, 0, variablesFor(page, QStringLiteral("…")));
    const double avail = m_height - top - bandHeight(m_report.pageFooter);
    // Labels too large for the sheet are shrunk to their share of it, so the chosen number of
    // columns and rows always fits between header and footer.
    const double w = std::min(mm(l.width), m_width / cols);
    const double h = std::min(mm(l.height), avail / rowsPerPage);
    const int first = page * labelsPerPage();
    const int count = m_rowCount;
    if (m_rows && first < count)
        m_rows->prepare(first, std::min(labelsPerPage(), count - first));
    const double pad = mm(2);
    const QFont codeFont = font(m_report.bodyPointSize + 1, true);
    const QFont textFont = font(m_report.bodyPointSize, false);
    const double codeLine = QFontMetricsF(codeFont, m_device).lineSpacing();
    const double textLine = QFontMetricsF(textFont, m_device).lineSpacing();
    for (int i = 0; i < labelsPerPage() && first + i < count; ++i) {
        const int row = first + i;
        // Labels fill the sheet row by row: with 3 columns, label 7 stands in column 1 of row 2,
        // both from 0.
        const QRectF box((i % cols) * w, top + (i / cols) * h, w, h);
        if (m_report.gridLines) {
            QPen guide(Qt::gray);
            guide.setWidthF(mm(0.1));
            p.setPen(guide);
            p.drawRect(box);
            // The thin grey pen was for the guide only; the texts below are drawn with the current
            // pen.
            p.setPen(QPen(Qt::black));
        }
        const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
        const QString code = modelText(row, l.codeColumn);
        double y = inner.top();
        // A code that can't be turned into bars leaves y at the top, so its text is printed there
        // without a barcode.
        if (const std::optional<Barcode::Bars> bars = Barcode::code128(code)) {
            // Whole device pixels per module keep every bar as wide as its neighbours.
            double module = inner.width() / bars->size.width();
            // With 700 pixels for 123 modules, 5.69 becomes 5 and the 85 pixels left over are
            // shared between both sides. Below 1 the fraction is kept, as rounding down would
            // leave no bars at all.
            if (module >= 1)
                module = std::floor(module);
            // The bars give way to the texts: the code's line and one line per text column are
            // kept free, even if little height remains.
            const double barH = std::min(mm(l.barHeight), inner.height() - codeLine - textLine * l.textColumns.size());
            const double x0 = std::round(inner.left() + (inner.width() - module * bars->size.width()) / 2);
            const double scaleY = std::max(1.0, barH) / bars->size.height();
            for (const QRectF &b : bars->bars)
                p.fillRect(QRectF(x0 + b.x() * module, std::round(y + b.y() * scaleY), b.width() * module, b.height() * scaleY),
                           Qt::black);
            y += std::max(1.0, barH);
        }
        p.setFont(codeFont);
        const QFontMetricsF cm(codeFont, m_device);
        p.drawText(QRectF(inner.left(), y, inner.width(), codeLine), Qt::AlignHCenter | Qt::AlignVCenter,
                   cm.elidedText(code, Qt::ElideRight, inner.width()));
        y += codeLine;
        p.setFont(textFont);
        const QFontMetricsF tm(textFont, m_device);
        for (int c : l.textColumns) {
            // Text columns that no longer fit are dropped, with half a pixel allowed for rounding.
            if (y + textLine > inner.bottom() + 0.5)
                break;
            p.drawText(QRectF(inner.left(), y, inner.width(), textLine), Qt::AlignHCenter | Qt::AlignVCenter,
                       tm.elidedText(modelText(row, c), Qt::ElideRight, inner.width()));
            y += textLine;
        }
    }
}
