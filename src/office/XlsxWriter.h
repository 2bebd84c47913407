#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <Qt>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How a cell looks. Equal styles share one format of the workbook.
struct XlsxStyle {
    QString fontName = QStringLiteral("宋体");
    double fontSize = 10;
    bool bold = false;
    bool border = false;       // thin lines on every edge of the cell
    bool wrap = false;
    bool textFormat = false;   // number format "@": the spreadsheet keeps typed input as text
    QString numFormat;         // e.g. "#,##0.00"; wins over textFormat
    Qt::Alignment align = {};  // horizontal and vertical; none = the spreadsheet's default

    QString key() const;
};

// One worksheet written through libxlsxwriter. Rows and columns count from 0. The first failure
// is kept and every later call does nothing; close() reports it.
// With constantMemory each row goes to disk when a later row is written, so rows must be written
// in order (a cell of an earlier row is then refused and counts as a failure).
// libxlsxwriter 1.1.4 has no autofit: widths come from the texts measured while setMeasuring(true)
// is on, counted as the old code page counts them (ASCII 1, every other character 2).
class XlsxWriter {
public:
    struct Options {
        bool constantMemory = true;
        QString sheetName;      // empty: the library's "Sheet1"
    };

    explicit XlsxWriter(const QString &path);
    XlsxWriter(const QString &path, const Options &options);
    ~XlsxWriter();   // closes when close() was not called (and removes nothing)
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    QString path() const { return m_path; }

    lxw_format *format(const XlsxStyle &style);

    void writeString(int row, int col, const QString &text, lxw_format *format = nullptr);
    void writeNumber(int row, int col, double value, lxw_format *format = nullptr,
                     const QString &shownText = QString());
    // A date (and time) as the spreadsheet's day number; the format gives it its look.
    void writeDateTime(int row, int col, const QDateTime &when, lxw_format *format = nullptr,
                       const QString &shownText = QString());
    void writeBlank(int row, int col, lxw_format *format);
    // Height in points; the format applies to the cells of the row that have none.
    void setRowHeight(int row, double points, lxw_format *format = nullptr);
    void setRowFormat(int row, lxw_format *format);
    void setColumnWidth(int col, double width);

    // Widths: while measuring, each written text widens its column's measure.
    void setMeasuring(bool on, double fontSize = 10)
    {
        m_measuring = on;
        m_measureFont = fontSize;
    }
    void measure(int col, const QString &text, double fontSize = 10);
    // Sets every measured column's width (from the measure; columns with a fixed width keep it).
    void fitMeasuredColumns();
    double measuredUnits(int col) const { return col < m_measure.size() ? m_measure.at(col) : 0; }

    // Writes the file. False on failure (errorText() tells why); a partly written file is removed.
    bool close();
    // Drops the workbook without writing it (a cancelled export): no time spent packing rows
    // nobody wants, nothing made at path. Later calls do nothing.
    void discard();

    // Display width: ASCII 1, every other character 2; the widest line of a text with line breaks.
    static int textUnits(const QString &text);
    // The column width for a measure of so many units in a font of this size.
    static double widthForUnits(double units, double fontSize = 10);
    // "A" -> 0, "Z" -> 25, "AA" -> 26, "AC" -> 28; -1 for anything that is not a column name.
    static int columnIndex(const QString &letters);
    // The spreadsheet's day number of a date and time (1900 date system: 1 = 1900-01-01, with
    // its day 60 for the 29 February 1900 that never was).
    static double serialOf(const QDateTime &when);
    static QString columnName(int index);   // 0 -> "A"

private:
    void fail(const QString &what, int code);
    bool check(int code, const char *what);

    QString m_path;
    QByteArray m_pathUtf8;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
    QString m_error;
    bool m_closed = false;
    bool m_measuring = false;
    double m_measureFont = 10;
    QVector<double> m_measure;     // units per column
    QVector<double> m_fixed;       // fixed widths per column, 0 = none
};
