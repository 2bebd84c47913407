#pragma once
#include "data/Db.h"
#include "office/WorkbookReader.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>

// Registers read from workbooks, without widgets: each sheet's data rows become records. The
// layout says which column becomes which field and how its text converts; the importer says
// where a sheet ends and how one row is stored. The file is checked whole first (structure and
// limits, each sheet up to its end row), so that a refused file stores nothing; then the rows
// are converted and stored in row groups, one transaction each, a savepoint per row: a row is
// stored whole or not at all, and a refused row stops the import, keeping the rows before it.
namespace SheetImport {

// A row group ends once it has run this long: it holds the database's write lock (SQLite) and
// the numbering locks, so others wait no longer than about this. Between groups the progress
// is shown and 取消 is taken.
inline constexpr int RowGroupMs = 250;

enum class Type {
    Text,       // the cell as it shows, cut to the field's width
    Date,       // a date cell's day, or the trimmed text read as a date; a time is dropped; else empty
    DateTime,   // the same with its time
    Number,     // the trimmed text without its ",", read as a number; else empty
    Whole,      // the same, a whole number; one the column cannot hold stops the row
};

struct Field {
    int column = 0;        // from 1
    QString name;          // the record's column
    QString label;         // for the user, in a refusal
    Type type = Type::Text;
    int width = 0;         // Text: the most characters (0: any)
    bool refuseLonger = false;   // Text: a longer text stops the row instead of being cut (a key)
};

struct Layout {
    int firstRow = 1;             // rows above it are headings
    QVector<int> endWhenEmpty;    // a data row with any of these columns empty (trimmed) ends its sheet
    QVector<Field> fields;

    int lastColumn() const;
    int indexOf(const QString &name) const;   // -1 when no field has that name
};

// The end-row rule of a layout, for WorkbookReader.
WorkbookReader::EndRow endRow(const Layout &layout);

// The conversions, one cell each.
QString text(const SheetCell &cell);
QDate toDate(const SheetCell &cell);              // invalid: empty
QDateTime toDateTime(const SheetCell &cell);      // invalid: empty
std::optional<double> toNumber(const SheetCell &cell);
// Empty when not a whole number; *tooLarge set for one outside the 32-bit range.
std::optional<int> toWhole(const SheetCell &cell, bool *tooLarge);

// A row's values by field (null where the sheet gives nothing); false with the reason when a
// value cannot be held by its field.
using Values = QVector<QVariant>;
bool convert(const SheetRow &row, const Layout &layout, Values &values, QString *reason);

// Thrown by an importer's row writer: the row is refused, in words for the user.
class RowRefused : public std::runtime_error {
public:
    explicit RowRefused(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct Job {
    Layout layout;
    // Inside each group's transaction, before its first row: locks, numbers read once a group.
    std::function<void()> beginGroup{};
    // Stores one row inside its savepoint; throws (RowRefused, DbError, ...) to refuse it.
    std::function<void(const Values &values, const SheetRow &row)> storeRow{};
    // Outside any transaction, before the first group and after each: rows done of all; false
    // cancels (what was stored stays).
    std::function<bool(int done, int total)> progress{};
    int groupMs = RowGroupMs;
    WorkbookLimits limits{};
    QSqlDatabase db = Db::main();
};

struct Outcome {
    enum class End { Finished, Refused, Stopped, Cancelled };
    End end = End::Finished;
    int stored = 0;        // rows stored (committed)
    ReadError fileError;   // Refused: why the file was refused before anything was stored
    QString sheet;         // Stopped: where and why
    int row = 0;
    QString reason;        // for the user, without a final stop
    QString logText;       // for the daily log

    // "导入在工作表“<sheet>”第 <row> 行停止：<reason>。已导入 <n> 行。"
    QString stopText() const;
};

// Runs the import of the workbook at path.
Outcome run(const QString &path, const Job &job);

// The file dialog of the imports: *.xlsx and *.xls, starting in the folder Excel of the base
// folder (made when missing); empty when cancelled.
QString chooseWorkbook(const QString &title);

}
