#pragma once
#include <QDate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>
#include <memory>
#include <vector>

class DataSetModel;
class QAbstractItemModel;
class QPainter;
class QPrinter;
class QWidget;

// The two faces of a report: the body's (宋体) and the title's and headings' (黑体), each
// mapped to an installed face whose PDF text reads back as printed.
enum class ReportFace { Body, Heading };

// One text of a band. "[Name]" stands for the report variable Name; the renderer's own are
// [#Page], [#Pages] (page number and page count), [#Year], [#Month], [#Day] (today) and
// [#Date] (today as yyyy-MM-dd).
struct ReportText {
    QString text;
    double x = 0;        // mm from the left margin
    double width = 0;    // mm; 0 = up to the right margin
    Qt::Alignment align = Qt::AlignLeft;
    double pointSize = 10;
    bool bold = false;
    ReportFace face = ReportFace::Body;
};

// A line of a band; its height is the tallest font's line unless given (mm).
struct ReportLine {
    QList<ReportText> items;
    double height = 0;
};
using ReportBand = QList<ReportLine>;

// Given: the column's totalText, a total the report computed elsewhere (a walk of its own).
enum class ReportTotal { None, Sum, Count, Given };

// A column of the table: a column of the model, its title, width and alignment, and an
// optional total in the totals row after the last row.
struct ReportColumn {
    static constexpr int RowNumber = -2;   // modelColumn: the running number of the row, from 1

    int modelColumn = -1;   // -1: an empty column
    QString title;
    double width = 20;      // mm
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    ReportTotal total = ReportTotal::None;
    int decimals = 2;       // of a sum
    bool trimmed = false;   // blanks cut from both ends of every cell
    // Neighbouring columns of one group stand under one title of that text, their own titles
    // below it; the other columns' titles take the full height.
    QString group = QString();
    QString totalText = QString();   // ReportTotal::Given
};

// A sheet of equal labels in place of the table: on each, the code of a row as bars (Code 128)
// with the code as text below, then one line per further column. A code Code 128 cannot carry
// is printed as text alone.
struct ReportLabels {
    int columns = 3;
    int rows = 8;
    double width = 63;           // mm per label; shrunk to fit the page
    double height = 33;
    int codeColumn = 0;          // model column holding the code
    QList<int> textColumns;      // model columns printed below it
    double barHeight = 12;       // mm
};

enum class ReportLayout { Table, Labels };

// A printed report as a description: page, bands, columns over a model, variables. Variables
// are plain strings put in where their placeholder stands, never read as expressions.
struct Report {
    QString documentName;   // the preview's caption and the print job's name
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double margin = 15;     // mm on every side
    // 宋体 where installed, else a Song face. UMing before Noto: Noto CJK draws radicals and
    // ideographs with one glyph, so the text of Qt's PDFs would read as radicals (find, copy).
    QStringList fontFamilies = {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Noto Sans CJK SC")};
    // 黑体 where installed, else a Hei face; WenQuanYi Zen Hei before Noto for the same reason.
    QStringList headingFamilies = {QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"),
                                   QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC")};
    double bodyPointSize = 9;
    double headerPointSize = 9;
    bool headerBold = true;
    ReportFace headerFace = ReportFace::Body;   // of the column titles
    bool gridLines = true;  // lines around the column titles and every cell

    ReportBand title;       // on the first page, above the page header
    ReportBand pageHeader;  // at the top of every page, above the column titles
    QList<ReportColumn> columns;
    QString totalsLabel;    // in the totals row (shown when a column has a total) under this column
    int totalsLabelColumn = 0;
    ReportBand summary;     // after the last row
    ReportBand pageFooter;  // at the bottom of every page

    ReportLayout layout = ReportLayout::Table;
    ReportLabels labels;       // the Labels layout

    QHash<QString, QString> variables;
};

// The rows a report prints, as their cells' texts. A long source reads a run of rows in one
// statement (prepare) and a walk over its rows in order in one statement (walk), and totals a
// column without reading its rows (sum).
class ReportRows {
public:
    virtual ~ReportRows() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    // The total of a column's numbers; by default every row read.
    virtual double sum(int column) const;
    // Rows [first, first + count) are about to be read.
    virtual void prepare(int first, int count) const { Q_UNUSED(first) Q_UNUSED(count) }
    // While the object returned lives, rows are read in order from `from` on.
    virtual std::shared_ptr<void> walk(int from) const { Q_UNUSED(from) return nullptr; }

    // A model's display texts; a DataSetModel's (its grid's texts) read from its DataSet page by
    // page, a paged list's totals summed by the database (DataSet::sum).
    static std::shared_ptr<ReportRows> of(const QAbstractItemModel *model);
};

// Lays a Report out with QPainter on a QPrinter or an image: for the preview (ReportPreview),
// the printer and PDF files. One measuring pass over the rows keeps only where each page starts
// (its first row and the first line of it); a page then reads its own rows (one statement on a
// paged DataSet) and lays them out again as it is painted, so that page N of M prints without
// laying out the rest and memory stays flat on any number of rows. The renderer never changes
// the model or any view's current row. A row taller than what is left of a page goes on to the
// next page line by line. Labels are counted into pages without reading the rows.
// Reads are separate statements: the count and totals of a paged DataSet come from its open, the
// page starts from the measuring walk, each page's rows from its own statement. A row another
// user adds or removes meanwhile moves the rows after it by one across a page's edge (shown twice
// or not at all there) and is not in the totals; the preview and the print read the same starts.
class ReportRenderer {
public:
    ReportRenderer(const Report &report, const QAbstractItemModel *model);
    ReportRenderer(const Report &report, std::shared_ptr<ReportRows> rows);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer &) = delete;
    ReportRenderer &operator=(const ReportRenderer &) = delete;

    const Report &report() const { return m_report; }
    const ReportRows *rows() const { return m_rows.get(); }
    void setToday(const QDate &day) { m_today = day; }   // the date of [#Year] [#Month] [#Day] [#Date]

    // Sets page size, orientation and margins of the printer.
    void setUpPrinter(QPrinter *printer) const;
    // Measures the pages for the printer's page and resolution; returns the page count.
    int paginate(QPrinter *printer);
    // The measuring pass a step at a time (the preview counts pages while it shows them):
    // begin, then measure until done. measure() returns true once every page is counted.
    void beginPaginate(QPrinter *printer);
    bool measure(int maxMilliseconds);
    bool measureUntil(int pages);   // until that many pages are complete (or all are)
    bool isPaginated() const { return m_done; }
    // Pages counted so far (all of them once paginated).
    int pageCount() const;
    // The page holding the row (the rows' own numbering), once measured that far; -1 otherwise.
    int pageOfRow(int row) const;
    // The first row of a page and the row after its last.
    int firstRow(int page) const;
    int endRow(int page) const;
    // The page's whole paper, and the paint area within it, in device units of the printer.
    QRectF paperRect() const;
    QRectF paintRect() const;
    // Paints one measured page with its top left at the painter's origin (the paint area's
    // corner); [#Pages] shows pagesText until every page is counted.
    // markRow: a row shown marked (a find's).
    void paintPage(QPainter &p, int page, const QString &pagesText = QStringLiteral("…"), int markRow = -1) const;
    // Measured for a printer of this page and resolution.
    bool isPaginatedFor(const QPrinter *printer) const;
    // Rows measured: the rows' count and the totals row (once measuring began).
    int rowsToPrint() const { return m_allRows; }
    // Whether a cell of the row shows the text (in any case); a walk from `from` for a scan.
    bool rowContains(int row, const QString &text) const;
    std::shared_ptr<void> walkRows(int from) const;

    // Paints pages from..to (from 1; 0 = the last) on the printer, measuring first where the
    // pages are not counted or the printer's page changed; false when painting could not start.
    bool render(QPrinter *printer, int fromPage = 1, int toPage = 0);
    // Writes the report (or pages from..to) as a PDF file; false when it cannot be written.
    bool writePdf(const QString &path, int fromPage = 1, int toPage = 0);
    // The modal preview (ReportPreview), through the prompt seam; returns when it closes.
    void preview(QWidget *parent = nullptr);
    // The print dialog, then the pages to the printer chosen; false when cancelled.
    bool print(QWidget *parent = nullptr);

    // The text with each [Name] replaced by its value; [Name] without a value stays as written.
    // One pass: a value is never searched for placeholders again.
    static QString expand(const QString &text, const QHash<QString, QString> &variables);

private:
    struct Start {
        int row = 0;    // the first row on the page (rowCount: the totals row)
        int line = 0;   // its first line there
    };
    QString modelText(int row, int modelColumn) const;
    QString cellText(int row, int column) const;
    QStringList cellLines(const QString &text, int column) const;
    int rowLines(int row) const;
    double bandHeight(const ReportBand &band) const;
    double paintBand(QPainter &p, const ReportBand &band, double y, const QHash<QString, QString> &vars) const;
    void paintTitles(QPainter &p, double y) const;
    int labelsPerPage() const;
    void paintLabels(QPainter &p, int page) const;
    QFont font(double pointSize, bool bold, ReportFace face = ReportFace::Body) const;
    QHash<QString, QString> variablesFor(int page, const QString &pagesText) const;
    double mm(double millimetres) const;
    void measureRow();
    void newPage(bool first);
    void finishPages();
    void startWalk();
    void makeTotals() const;

    Report m_report;
    std::shared_ptr<ReportRows> m_rows;
    QDate m_today;
    QPrinter *m_device = nullptr;   // the printer laid out for
    QPageLayout m_laidFor;
    double m_dpi = 0;
    double m_width = 0;             // printable width and height, device units
    double m_height = 0;
    double m_lineHeight = 0;
    double m_pad = 0;
    QVector<double> m_colX, m_colW;
    QList<QStringList> m_titleLines;   // wrapped column titles
    QList<QStringList> m_groupLines;   // wrapped group title at the first column of its group
    QVector<double> m_groupW;          // width of the group starting at a column, else 0
    double m_groupHeight = 0;          // of the group titles' row
    double m_titleRowHeight = 0;
    mutable QStringList m_totals;      // the totals row's texts, when there is one
    mutable bool m_totalsMade = false;
    int m_rowCount = 0;                // the rows' count at the start of measuring
    int m_allRows = 0;                 // and the totals row
    QFont m_bodyFont;
    mutable std::vector<float> m_advance;   // body font: the advance of each character, -1 unknown

    // The measuring pass
    std::vector<Start> m_starts;       // where each page starts
    bool m_done = false;
    int m_summaryPage = -1;
    int m_row = 0, m_line = 0;         // where measuring has come to
    double m_y = 0;
    bool m_pieces = false;             // the current page holds a part of a row
    double m_limit = 0, m_titleH = 0, m_headerH = 0;
    int m_freshFit = 1;
    std::shared_ptr<void> m_walk;
};
