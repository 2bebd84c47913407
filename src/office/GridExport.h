#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class DataSetModel;
class QWidget;

// The export of a list on screen to a new Excel workbook, one pattern for every list window:
// an optional title cell, lines above the table, the grid's column titles, one row per row of
// the grid's model (every column of the model, shown or not, as the grid displays it), borders
// on the table, widths from the texts, lines below the table and the footer with the preparer
// and the print date. What differs between the windows is a Member: a short description.
// The export reads the model row by row and never moves the grid's current row.
namespace GridExport {

struct Font {
    QString name = QStringLiteral("宋体");
    double size = 10;
    bool bold = false;
};

// A cell outside the table; the column counts from 1, as the sheet names it (A = 1).
struct Cell {
    int column = 1;
    QString text;
};

// A line outside the table. Above the table `row` is the sheet row (from 1); below it, the row
// counted from the table's last row (1 = right below the table). Height in points, 0 = default.
struct Line {
    int row = 0;
    double height = 0;
    QList<Cell> cells;
};

enum class Typing {
    Display,   // the display text; number fields stay numbers
    Text,      // the display text in cells formatted "@" (text), except the numericFields
};

struct Member {
    QString title;                  // text of the title cell; empty: no title
    QString fileTitle;              // stem of the file name; empty: the title
    int titleColumn = 2;            // the title stands in row 1
    Font titleFont{QStringLiteral("宋体"), 18, false};
    double titleHeight = 0;         // points; 0 = default
    int headerRow = 3;              // the column titles; the data start on the row below
    Font headerFont;
    bool headerCentred = false;
    bool headerWrap = false;
    Font dataFont;
    bool dataWrap = false;
    bool dataVCentred = false;
    Typing typing = Typing::Display;
    QStringList numericFields;      // Typing::Text: these fields stay numbers (money, prices)
    int plainTextColumns = 0;       // the first N columns are text cells whatever their field holds
    // Typing::Display: date fields as dates of the sheet ("yyyy-mm-dd", with the time when one is
    // stored), money fields as numbers in "#,##0.00"; otherwise both as the grid shows them.
    bool typedCells = false;
    // Yes/no values, and texts that read "true"/"false" in any case, as 是/否; otherwise yes/no
    // values read "True"/"False".
    bool yesNo = false;
    int borderLastColumn = 0;       // borders from column A to this column (from 1); 0 = the table's last
    QList<Line> above;              // rows between the title and the column titles
    QList<Line> below;              // rows after the table
    Font lineFont;                  // the lines above and below and the footer
    int footerRow = 2;              // the footer's row counted from the table's last row
    bool preparer = true;           // "制单员：" + account in column 1 of the footer
    QString dateLabel = QStringLiteral("打印日期：");
    int dateColumn = 3;             // 0: no print date
    QString dateFormat = QStringLiteral("yyyy-M-d");
    QList<double> widths;           // fixed widths of the first columns; the others from their texts
    bool constantMemory = true;     // rows go to disk as they are written
    QString errorTitle = QStringLiteral("输出错误");
};

// The box shown when the workbook cannot be written.
inline constexpr const char *FailureText = "无法输出数据到Excel，可能是系统中未安装Excel。";

// done rows of total; called every few hundred rows (a short list: about every hundredth) and
// once more when the sheet is complete, before the file is made. False stops the export.
using Progress = std::function<bool(int done, int total)>;

// Writes the workbook at path without showing anything. It is written under a temporary name in
// path's folder and takes the name path only when complete, never over an existing file: when
// one took that name meanwhile, the workbook takes the next free name (" (2)" ...), given in
// *written. False on failure or when progress stopped it, with the reason in *error; no file
// is left then, neither the temporary one nor one of the final name.
bool write(const DataSetModel &model, const Member &member, const QString &preparer, const QString &path,
           const QDate &printDate, QString *error = nullptr, const Progress &progress = {},
           QString *written = nullptr);

// Excel/<file title>_<yyyyMMdd_HHmmss>.xlsx in the base folder (made when missing), the title
// reduced to a bare file name; a name already taken gets " (2)" and so on. Empty when the folder
// cannot be made.
QString targetPath(const Member &member, const QDateTime &when = QDateTime::currentDateTime());

// The export as the windows run it: the file in Excel/, a progress dialog with 取消 for long
// lists (a cancel leaves no file and shows nothing), the error box
// "无法输出数据到Excel，可能是系统中未安装Excel。" (titled member.errorTitle) on failure, and
// the file opened with the desktop's default program. Returns the file written, or empty.
QString run(const DataSetModel &model, const Member &member, const QString &preparer, QWidget *parent = nullptr);
QString run(const DataGrid &grid, const Member &member, const QString &preparer, QWidget *parent = nullptr);

// Lists of at least this many rows show the progress dialog (tests lower it).
int progressThreshold();
void setProgressThreshold(int rows);

// ---- members

// The instrument-name catalogue: no title; the column titles in row 1 (宋体 12 bold, centred,
// wrapped), the names from row 2 as text cells (宋体 10, wrapped, vertically centred), borders
// from A1 to column E, columns B to E 15, 30, 30, 30 wide (A from its texts), "打印时间：" in
// column E right below the table, no preparer; a failure shows the error box titled "Tessaly".
Member instrumentNameCatalogue();

}
