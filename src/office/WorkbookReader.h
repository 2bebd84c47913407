#pragma once
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

// What a workbook may hold before it is refused. Memory while reading is bounded by these, never
// by the file: sheets stream row by row, and only the shared strings and the styles are kept.
// Every limit is a member with its default, so that a test can lower one.
struct WorkbookLimits {
    int entries = 10'000;                   // archive entries (.xlsx)
    int sheets = 1'000;                     // worksheets
    qint64 partBytes = 64LL << 20;          // workbook, relationships and styles parts, inflated
    qint64 sheetBytes = 4LL << 30;          // one worksheet part, inflated (it streams)
    qint64 sharedStringsBytes = 1LL << 30;  // the shared-strings part, inflated (it streams)
    int inflateRatio = 200;                 // inflated / compressed size of an entry ...
    qint64 ratioFloor = 16LL << 20;         // ... checked once it has inflated this much
    int sharedStrings = 16 * 1024 * 1024;   // shared strings, kept for the whole read
    qint64 sharedTextBytes = 256LL << 20;   // their text, UTF-8
    int cellChars = 32'767;                 // one cell's text (the spreadsheet's own limit)
    qint64 rowChars = 4LL << 20;            // the text of one row's read columns
    int styles = 65'536;                    // cell formats
    int numberFormats = 65'536;             // number format codes
    int formatChars = 1'024;                // one number format code
    int rows = 1'048'576;                   // a worksheet's rows and columns (the format's own)
    int columns = 16'384;
    qint64 xlsStreamBytes = 256LL << 20;    // the workbook stream of an .xls, read whole
    qint64 xlsCells = 4LL << 20;            // an .xls's stated rows x columns, all sheets (the
                                            // library sets aside 16 bytes for each)
};

// One cell as the sheet shows it.
struct SheetCell {
    enum Kind : quint8 { Empty, Text, Number, Boolean, Error };
    Kind kind = Empty;
    bool isDate = false;   // a number in a date or time format
    double number = 0;     // Number and Boolean: the stored value
    QString text;          // what the cell shows: the formatted number, TRUE, #N/A, the text
    // For a date cell: the date and time it stands for; invalid where it stands for no day
    // (1900-02-29 of the 1900 system, a time without a day, a day out of range).
    QDateTime dateTime;

    bool isEmpty() const { return kind == Empty; }
};

class SheetRow {
public:
    int number = 0;              // from 1
    QVector<SheetCell> cells;    // cells[0] is column 1; may end before the last read column

    // column from 1; an empty cell past the stored ones
    const SheetCell &cell(int column) const;
    QString text(int column) const { return cell(column).text; }
    bool isEmpty() const;
    void clear(int rowNumber)
    {
        number = rowNumber;
        cells.clear();
    }
};

// Where and why reading stopped, for the box that tells the user.
struct ReadError {
    QString file;     // the file's name, without its folder
    QString sheet;    // empty: before any sheet, or in the workbook's own parts
    int row = 0;      // 0: not in a row
    QString reason;   // in words, without a final stop

    bool isError() const { return !reason.isEmpty(); }
    // "无法读取文件“a.xlsx”（工作表“Sheet1”第 12 行）：<reason>。"
    QString text() const;
};

// A workbook read sheet by sheet and row by row: .xlsx (XlsxReader) or .xls (XlsReader), told
// apart by their content. A caller first runs check() over the whole file (structure and limits,
// each sheet up to its own end row), so that a file is refused before anything is written, and
// then reads the sheets again for their values.
class WorkbookReader {
public:
    // True for the row at which a sheet ends; that row and the rows after it are not read.
    using EndRow = std::function<bool(const SheetRow &)>;

    virtual ~WorkbookReader();
    WorkbookReader(const WorkbookReader &) = delete;
    WorkbookReader &operator=(const WorkbookReader &) = delete;

    // Opens path by its content, whatever its name ends with; never null. ok() is false (and
    // error() says why) for a file that is not a workbook or whose workbook parts are refused.
    static std::unique_ptr<WorkbookReader> open(const QString &path, const WorkbookLimits &limits = {});

    bool ok() const { return !m_error.isError(); }
    const ReadError &error() const { return m_error; }

    // Worksheets in workbook order, hidden ones included (chart sheets are not worksheets).
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int index) const { return m_sheets.value(index).name; }
    bool isSheetHidden(int index) const { return m_sheets.value(index).hidden; }
    bool isDate1904() const { return m_date1904; }

    // Only columns 1..n are read (0: all); cells past them cost nothing.
    void setColumns(int n) { m_columns = n; }
    int columns() const { return m_columns; }

    // The first pass: every sheet from its first row up to the row endRow accepts, or to its
    // end. False on the first refusal (error() names file, sheet and row).
    bool check(const EndRow &endRow = {});

    // Reads sheet `index` from its first row; rows come one at a time from nextRow().
    bool openSheet(int index, const EndRow &endRow = {});
    // The next row of the open sheet, numbered from 1, rows without cells included as empty
    // rows. False at the end of the sheet, at its end row, or on a refusal (then ok() is false).
    bool nextRow(SheetRow &row);
    // The row at which the open sheet ended by endRow (0 when it ran to its end).
    int endRowNumber() const { return m_endRowNumber; }

protected:
    struct SheetInfo {
        QString name;
        bool hidden = false;
    };

    WorkbookReader(const QString &path, const WorkbookLimits &limits);

    // Starts sheet `index` (valid); false after fail().
    virtual bool startSheet(int index) = 0;
    // The next stored row, rows in rising order (gaps are filled in here); false at the end of
    // the sheet or after fail().
    virtual bool readStoredRow(SheetRow &row) = 0;
    // After check() has read the open sheet up to its end row: whatever the file still has to
    // prove about that sheet (that the rest of its data is whole).
    virtual bool finishCheck() { return true; }

    // Records the refusal (the first one counts) in the open sheet; row 0 for none.
    void fail(const QString &reason, int row = 0);
    // The same in sheet `index` (-1: none), open or not.
    void failIn(int index, const QString &reason, int row = 0);
    void setSheets(const QVector<SheetInfo> &sheets) { m_sheets = sheets; }
    void setDate1904(bool on) { m_date1904 = on; }
    const WorkbookLimits &limits() const { return m_limits; }
    QString path() const { return m_path; }
    int currentSheet() const { return m_sheet; }
    // Whether a cell of this column (from 1) is kept.
    bool wantsColumn(int column) const { return m_columns <= 0 || column <= m_columns; }

    // A stored cell at column (from 1), with room made in row.cells.
    static SheetCell &cellAt(SheetRow &row, int column);

private:
    friend class RefusedWorkbook;

    QString m_path;
    WorkbookLimits m_limits;
    ReadError m_error;
    QVector<SheetInfo> m_sheets;
    bool m_date1904 = false;
    int m_columns = 0;
    int m_sheet = -1;
    EndRow m_endRow;
    bool m_sheetDone = true;
    int m_nextNumber = 1;        // the row number nextRow() gives next
    bool m_havePending = false;  // a stored row read ahead of a gap
    SheetRow m_pending;
    int m_endRowNumber = 0;
};
