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
#include <vector>

class QAbstractItemModel;
class QPainter;
class QPrinter;
class QWidget;

// One text of a band. "[Name]" stands for the report variable Name; the renderer's own are
// [#Page], [#Pages] (page number and page count) and [#Year], [#Month], [#Day] (today).
struct ReportText {
    QString text;
    double x = 0;        // mm from the left margin
    double width = 0;    // mm; 0 = up to the right margin
    Qt::Alignment align = Qt::AlignLeft;
    double pointSize = 10;
    bool bold = false;
};

// A line of a band; its height is the tallest font's line unless given (mm).
struct ReportLine {
    QList<ReportText> items;
    double height = 0;
};
using ReportBand = QList<ReportLine>;

enum class ReportTotal { None, Sum, Count };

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
    double bodyPointSize = 9;
    double headerPointSize = 9;
    bool headerBold = true;
    bool gridLines = true;  // lines around the column titles and every cell

    ReportBand title;       // on the first page, above the page header
    ReportBand pageHeader;  // at the top of every page, above the column titles
    QList<ReportColumn> columns;
    QString totalsLabel;    // first column of the totals row (shown when a column has a total)
    ReportBand summary;     // after the last row
    ReportBand pageFooter;  // at the bottom of every page

    ReportLayout layout = ReportLayout::Table;
    ReportLabels labels;       // the Labels layout

    QHash<QString, QString> variables;
};

// Lays a Report out with QPainter on a QPrinter: for the preview (QPrintPreviewDialog), the
// printer and PDF files. The rows come from the model (its display texts, a DataSetModel's
// as its grid shows them); the renderer never changes the model or any view's current row.
// A row taller than what is left of a page goes on to the next page line by line. Labels are
// counted into pages without reading the rows; a page reads its own rows as it is painted.
class ReportRenderer {
public:
    ReportRenderer(const Report &report, const QAbstractItemModel *model);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer &) = delete;
    ReportRenderer &operator=(const ReportRenderer &) = delete;

    const Report &report() const { return m_report; }
    void setToday(const QDate &day) { m_today = day; }   // the date of [#Year] [#Month] [#Day]

    // Sets page size, orientation and margins of the printer.
    void setUpPrinter(QPrinter *printer) const;
    // Lays the pages out for the printer's page and resolution; returns the page count.
    int paginate(QPrinter *printer);
    int pageCount() const;
    // Lays out and paints every page on the printer; false when painting could not start.
    bool render(QPrinter *printer);
    // Writes the report as a PDF file; false when the file cannot be written.
    bool writePdf(const QString &path);
    // The modal preview, through the prompt seam; returns when it closes.
    void preview(QWidget *parent = nullptr);
    // The print dialog, then the pages to the printer chosen; false when cancelled.
    bool print(QWidget *parent = nullptr);

    // The text with each [Name] replaced by its value; [Name] without a value stays as written.
    // One pass: a value is never searched for placeholders again.
    static QString expand(const QString &text, const QHash<QString, QString> &variables);

private:
    struct Cell;
    struct RowLayout;
    struct Piece;
    struct Page;
    struct Geometry;

    QString cellText(int row, int modelColumn) const;
    QString cellText(int row, const ReportColumn &column) const;
    double bandHeight(const ReportBand &band) const;
    double paintBand(QPainter &p, const ReportBand &band, double y, int page) const;
    void paintTitles(QPainter &p, double y) const;
    void paintPiece(QPainter &p, const Piece &piece) const;
    int labelsPerPage() const;
    void paintLabels(QPainter &p, int page) const;
    QFont font(double pointSize, bool bold) const;
    QHash<QString, QString> variablesFor(int page) const;
    double mm(double millimetres) const;

    Report m_report;
    const QAbstractItemModel *m_model;
    QDate m_today;
    QPrinter *m_device = nullptr;   // the printer laid out for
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
    std::vector<RowLayout> m_rows;     // the model's rows, then the totals row when there is one
    std::vector<Page> m_pages;
};
