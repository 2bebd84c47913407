#include "office/GridExport.h"
#include "office/XlsxWriter.h"
#include "core/AppDirs.h"
#include "platform/Prompt.h"
#include "platform/SafeFile.h"
#include "widgets/DataGrid.h"
#include "widgets/DataSetModel.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>
#include <optional>

namespace GridExport {

namespace {

int g_progressThreshold = 2000;
constexpr int ProgressStep = 500;   // rows between two progress calls on long lists

// Carries over the font only; callers add border, alignment, wrapping and number format
// themselves.
XlsxStyle styleOf(const Font &f)
{
    XlsxStyle s;
    s.fontName = f.name;
    s.fontSize = f.size;
    s.bold = f.bold;
    return s;
}

// Two-line titles ("检定\n日期") become one line; a blank only between two Latin words.
QString oneLine(const QString &caption)
{
    const QStringList parts = caption.split(QLatin1Char('\n'));
    QString out;
    for (const QString &p : parts) {
        // Empty parts are skipped, which also keeps front() and back() below from being called on
        // an empty string.
        const QString t = p.trimmed();
        if (t.isEmpty())
            continue;
        // Only letters and digits count as a word's edge: "Serial\nNo" gives "Serial No", but
        // "No.\n1" gives "No.1" because the dot is neither.
        if (!out.isEmpty() && out.back().unicode() < 0x80 && out.back().isLetterOrNumber()
            && t.front().unicode() < 0x80 && t.front().isLetterOrNumber())
            out += QLatin1Char(' ');
        out += t;
    }
    return out;
}

// Matches the whole text in either case: "TRUE" counts, "true " with a trailing blank does not.
// The value is written only when the result is true, so callers must test the result first.
bool isTrueFalse(const QString &text, bool *value)
{
    if (text.size() == 4 && text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (text.size() == 5 && text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    return false;
}

// Chosen once per column from the field type and the Member. A single cell of a Number or Date
// column still falls back to text when its value is null or does not convert.
enum class Kind { Text, Number, Bool, Date };

// The formats come from the writer, are shared by all data cells of the column and are not freed
// here.
struct Column {
    int field = -1;   // in the DataSet; -1: an empty column
    Kind kind = Kind::Text;
    lxw_format *format = nullptr;
    lxw_format *timeFormat = nullptr;   // Kind::Date: a value with a time of day
};

// Everything that goes into one sheet row outside the table. Lines naming the same row are merged
// into one of these, so that the row is written in a single pass.
struct OuterRow {
    double height = 0;
    QList<Cell> cells;
};

void failureBox(const Member &m)
{
    Prompt::current()->message(Prompt::Icon::Critical, m.errorTitle, QString::fromUtf8(FailureText), QMessageBox::Ok,
                               QMessageBox::Ok);
}

// Why the member's rows cannot stand where it puts them; empty when they can.
QString layoutProblem(const Member &m)
{
    if (m.headerRow < 1 || (!m.title.isEmpty() && m.headerRow < 2))
        return QStringLiteral("the column titles must stand below the title");
    for (const Line &l : m.above)
        if (l.row <= (m.title.isEmpty() ? 0 : 1) || l.row >= m.headerRow)
            return QStringLiteral("a line above the table must lie between the title and the column titles");
    for (const Line &l : m.below)
        if (l.row < 1)
            return QStringLiteral("a line below the table must lie below it");
    return {};
}

// A short list still moves its progress dialog (and can be cancelled) part of the way through.
int progressStep(int rows) { return std::clamp(rows / 100, 1, ProgressStep); }

// The workbook is written under a temporary name beside its final one, so that no file of the
// final name exists until it is complete; the temporary file goes unless it was given that name.
class PartFile {
public:
    explicit PartFile(const QString &finalPath)
    {
        const QFileInfo target(finalPath);
        QTemporaryFile f(target.dir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
        f.setAutoRemove(false);
        if (f.open())
            m_path = f.fileName();
    }
    ~PartFile()
    {
        if (!m_path.isEmpty() && !m_renamed)
            QFile::remove(m_path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QString path() const { return m_path; }

    // Renames the complete file. A file that took the final name meanwhile (another export in
    // the same second) is kept; the workbook takes the next free name, given in *used.
    bool rename(const QString &finalPath, QString *used)
    {
        const QFileInfo target(finalPath);
        QString name = finalPath;
        for (int attempt = 0; attempt < 5 && !name.isEmpty(); ++attempt) {
            if (QFile::rename(m_path, name)) {   // never over an existing file
                m_renamed = true;
                if (used)
                    *used = name;
                return true;
            }
            if (!QFileInfo::exists(name))
                return false;
            name = SafeFile::uniquePath(target.absolutePath(), target.fileName());
        }
        return false;
    }

private:
    QString m_path;
    bool m_renamed = false;
};

// One export's sheet, written from the top down as its rows go to disk: the title and the lines
// above the table, the column titles, the rows, the lines below and the widths.
class Sheet {
public:
    Sheet(const DataSetModel &model, const Member &m, XlsxWriter &x)
        : m_model(model), m_ds(model.dataSet()), m_m(m), m_x(x), m_cols(model.columnCount()),
          m_rows(m_ds ? model.rowCount() : 0), m_borderLast(m.borderLastColumn > 0 ? m.borderLastColumn : m_cols),
          m_yes(m.yesNo ? QStringLiteral("是") : QStringLiteral("True")),
          m_no(m.yesNo ? QStringLiteral("否") : QStringLiteral("False"))
    {
        makeFormats();
    }

    int rows() const { return m_rows; }

    void writeTitleAndLinesAbove()
    {
        if (!m_m.title.isEmpty()) {
            if (m_m.titleHeight > 0)
                m_x.setRowHeight(0, m_m.titleHeight);
            m_x.writeString(0, std::max(1, m_m.titleColumn) - 1, m_m.title, m_x.format(styleOf(m_m.titleFont)));
        }
        QMap<int, OuterRow> above;   // in row order: rows go to disk in order
        for (const Line &l : m_m.above)
            addTo(above[l.row], l);
        for (auto it = above.cbegin(); it != above.cend(); ++it)
            writeOuter(it.key(), it.value());
    }

    // Only the titles and the data set the widths, as a fit before the title would.
    void writeColumnTitles()
    {
        m_x.setMeasuring(true, m_m.headerFont.size);
        for (int c = 0; c < m_headerFormat.size(); ++c) {
            const QString caption =
                c < m_cols ? oneLine(m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) : QString();
            m_x.writeString(m_m.headerRow - 1, c, caption, m_headerFormat.at(c));
        }
    }

    // False when progress asked to stop.
    bool writeRows(const Progress &progress)
    {
        m_x.setMeasuring(true, m_m.dataFont.size);
        // A paged list is read ahead in order while the rows are written.
        std::optional<DataSet::SequentialRead> walk;
        if (m_ds)
            walk.emplace(*m_ds);
        const int step = progressStep(m_rows);
        for (int r = 0; r < m_rows && m_x.ok(); ++r) {
            if (r >= m_model.rowCount())   // the list changed under a progress dialog
                break;
            writeRow(r, m_m.headerRow + r);
            if (progress && (r + 1) % step == 0 && r + 1 < m_rows && !progress(r + 1, m_rows))
                return false;
        }
        m_x.setMeasuring(false);
        return true;
    }

    void writeLinesBelowAndWidths(const QString &preparer, const QDate &printDate)
    {
        const int lastRow = m_m.headerRow + m_rows;   // the table's last row (the titles when empty)
        QMap<int, OuterRow> below;
        for (const Line &l : m_m.below)
            addTo(below[lastRow + l.row], l);
        if (m_m.preparer || m_m.dateColumn > 0) {
            OuterRow &o = below[lastRow + std::max(1, m_m.footerRow)];
            if (m_m.preparer)
                o.cells += Cell{1, QStringLiteral("制单员：") + preparer};
            if (m_m.dateColumn > 0)
                o.cells += Cell{m_m.dateColumn, m_m.dateLabel + QLocale::c().toString(printDate, m_m.dateFormat)};
        }
        for (auto it = below.cbegin(); it != below.cend(); ++it)
            writeOuter(it.key(), it.value());
        m_x.fitMeasuredColumns();
    }

private:
    XlsxStyle cellStyle(const Font &f, int col) const
    {
        XlsxStyle s = styleOf(f);
        s.border = col < m_borderLast;
        return s;
    }

    // Formats per column, made once.
    void makeFormats()
    {
        m_headerFormat.resize(std::max(m_cols, m_borderLast));
        for (int c = 0; c < m_headerFormat.size(); ++c) {
            XlsxStyle h = cellStyle(m_m.headerFont, c);
            h.wrap = m_m.headerWrap;
            if (m_m.headerCentred)
                h.align = Qt::AlignHCenter | Qt::AlignVCenter;
            m_headerFormat[c] = m_x.format(h);
        }
        m_columns.resize(m_cols);
        for (int c = 0; c < m_cols; ++c)
            m_columns[c] = columnAt(c);
        XlsxStyle blankStyle = styleOf(m_m.dataFont);
        blankStyle.border = true;
        m_borderBlank = m_x.format(blankStyle);
        m_lineFormat = m_x.format(styleOf(m_m.lineFont));
        for (int c = 0; c < m_m.widths.size(); ++c)
            if (m_m.widths.at(c) > 0)
                m_x.setColumnWidth(c, m_m.widths.at(c));
    }

    // How column c is written: its field, its kind of cell and its format.
    Column columnAt(int c)
    {
        Column col;
        const QString name = m_model.fieldAt(c);
        col.field = m_ds ? m_ds->fieldIndex(name) : -1;
        const FieldType type = col.field >= 0 ? m_ds->field(col.field).type : FieldType::String;
        const bool number = type == FieldType::Int || type == FieldType::Double || type == FieldType::Money;
        const bool keptNumber = m_m.typing == Typing::Display || m_m.numericFields.contains(name, Qt::CaseInsensitive);
        const bool typed = m_m.typedCells && m_m.typing == Typing::Display && c >= m_m.plainTextColumns;
        if (c >= m_m.plainTextColumns && number && keptNumber)
            col.kind = Kind::Number;
        else if (type == FieldType::Bool)
            col.kind = Kind::Bool;
        else if (typed && type == FieldType::DateTime)
            col.kind = Kind::Date;
        XlsxStyle d = cellStyle(m_m.dataFont, c);
        d.wrap = m_m.dataWrap;
        if (m_m.dataVCentred)
            d.align = Qt::AlignVCenter;
        if (col.kind == Kind::Number) {
            if (m_model.moneyFormat(name) || (typed && type == FieldType::Money))
                d.numFormat = QStringLiteral("#,##0.00");
        } else if (col.kind == Kind::Date) {
            d.numFormat = QStringLiteral("yyyy-mm-dd");
            XlsxStyle withTime = d;
            withTime.numFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
            col.timeFormat = m_x.format(withTime);
        } else if (m_m.typing == Typing::Text && c >= m_m.plainTextColumns) {
            d.textFormat = true;
        }
        col.format = m_x.format(d);
        return col;
    }

    // Row r of the list on sheet row `row` (from 0).
    void writeRow(int r, int row)
    {
        for (int c = 0; c < m_cols; ++c) {
            const Column &col = m_columns.at(c);
            if (col.field < 0)
                m_x.writeString(row, c, QString(), col.format);
            else
                writeCell(row, c, col, m_ds->valueAt(r, col.field));
        }
        for (int c = m_cols; c < m_borderLast; ++c)
            m_x.writeBlank(row, c, m_borderBlank);
    }

    void writeCell(int row, int c, const Column &col, const QVariant &v)
    {
        switch (col.kind) {
        case Kind::Number: {
            bool isNumber = false;
            const double d = v.isNull() ? 0 : v.toDouble(&isNumber);
            if (isNumber)
                m_x.writeNumber(row, c, d, col.format, m_model.textOf(c, v));
            else
                m_x.writeString(row, c, m_model.textOf(c, v), col.format);
            break;
        }
        case Kind::Date: {
            const QDateTime when = v.isNull() ? QDateTime() : v.toDateTime();
            // The sheet counts days from 1900; anything earlier stays text.
            if (!when.isValid() || when.date().year() < 1900)
                m_x.writeString(row, c, m_model.textOf(c, v), col.format);
            else if (when.time() == QTime(0, 0))   // widths only: every date from 1900 to 9999 is as wide as its pattern
                m_x.writeDateTime(row, c, when, col.format, m_dayWidth);
            else
                m_x.writeDateTime(row, c, when, col.timeFormat, m_timeWidth);
            break;
        }
        case Kind::Bool:
            m_x.writeString(row, c, v.isNull() ? QString() : (v.toBool() ? m_yes : m_no), col.format);
            break;
        case Kind::Text: {
            QString text = m_model.textOf(c, v);
            bool b = false;
            if (m_m.yesNo && isTrueFalse(text, &b))
                text = b ? m_yes : m_no;
            m_x.writeString(row, c, text, col.format);
            break;
        }
        }
    }

    static void addTo(OuterRow &o, const Line &l)
    {
        o.height = std::max(o.height, l.height);
        o.cells += l.cells;
    }

    // A line outside the table on sheet row row1 (from 1).
    void writeOuter(int row1, const OuterRow &line)
    {
        if (line.height > 0)
            m_x.setRowHeight(row1 - 1, line.height);
        for (const Cell &cell : line.cells)
            if (cell.column >= 1)
                m_x.writeString(row1 - 1, cell.column - 1, cell.text, m_lineFormat);
    }

    const DataSetModel &m_model;
    const DataSet *m_ds;
    const Member &m_m;
    XlsxWriter &m_x;
    const int m_cols;
    const int m_rows;
    const int m_borderLast;   // columns with borders
    const QString m_yes;
    const QString m_no;
    const QString m_dayWidth = QStringLiteral("yyyy-MM-dd");            // what a date is measured as
    const QString m_timeWidth = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QVector<lxw_format *> m_headerFormat;
    QVector<Column> m_columns;
    lxw_format *m_borderBlank = nullptr;
    lxw_format *m_lineFormat = nullptr;
};

}

int progressThreshold() { return g_progressThreshold; }
void setProgressThreshold(int rows) { g_progressThreshold = rows; }

bool write(const DataSetModel &model, const Member &m, const QString &preparer, const QString &path,
           const QDate &printDate, QString *error, const Progress &progress, QString *written)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (const QString why = layoutProblem(m); !why.isEmpty())
        return failed(why);
    PartFile part(path);
    if (part.path().isEmpty())
        return failed(QStringLiteral("cannot make a file beside ") + path);

    XlsxWriter::Options opt;
    opt.constantMemory = m.constantMemory;
    XlsxWriter x(part.path(), opt);   // done with before `part` removes an unfinished file
    bool complete = false;
    int rows = 0;
    try {
        Sheet sheet(model, m, x);
        rows = sheet.rows();
        sheet.writeTitleAndLinesAbove();
        sheet.writeColumnTitles();
        complete = sheet.writeRows(progress);
        if (complete)
            sheet.writeLinesBelowAndWidths(preparer, printDate);
    } catch (const std::exception &e) {
        x.discard();
        return failed(QString::fromUtf8(e.what()));   // half a list is no export
    }
    // The last word before the file is made: a cancel now still leaves nothing.
    if (complete && progress)
        complete = progress(rows, rows);
    if (!complete) {
        x.discard();
        return failed(QStringLiteral("cancelled"));
    }
    if (!x.close())
        return failed(x.errorText());
    if (!part.rename(path, written))
        return failed(QStringLiteral("cannot give the workbook its name ") + path);
    return true;
}

QString targetPath(const Member &member, const QDateTime &when)
{
    const QString dir = AppDirs::sub(QStringLiteral("Excel"));
    if (dir.isEmpty())
        return {};
    QString stem = member.fileTitle.isEmpty() ? member.title : member.fileTitle;
    stem.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));   // keep the whole title
    const QString name = SafeFile::safeName(stem + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                      + QStringLiteral(".xlsx"));
    return SafeFile::uniquePath(dir, name);
}

namespace {
// From progressThreshold() rows: the dialog with 取消, modal, so that nothing changes the list meanwhile.
std::unique_ptr<QProgressDialog> progressDialog(int rows, const Member &member, QWidget *parent)
{
    if (rows < g_progressThreshold)
        return {};
    auto dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在输出数据到Excel……"), QStringLiteral("取消"), 0,
                                                    rows, parent);
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    dialog->setWindowTitle(member.title.isEmpty() ? member.fileTitle : member.title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);   // a reset at the last row would forget a cancel
    dialog->setValue(0);
    return dialog;
}
}

QString run(const DataSetModel &model, const Member &member, const QString &preparer, QWidget *parent)
{
    const QString path = targetPath(member);
    if (path.isEmpty()) {
        failureBox(member);
        return {};
    }
    std::unique_ptr<QProgressDialog> dialog = progressDialog(model.rowCount(), member, parent);
    QPointer<QProgressDialog> shown = dialog.get();
    bool cancelled = false;
    QString error;
    QString written;
    const bool ok = write(
        model, member, preparer, path, QDate::currentDate(), &error,
        [shown, &cancelled](int done, int) {
            if (shown) {
                shown->setValue(done);   // takes the click on 取消
                cancelled = shown->wasCanceled();
            }
            return !cancelled;
        },
        &written);
    dialog.reset();
    if (cancelled)
        return {};   // asked for: no box, no file
    if (!ok) {
        failureBox(member);
        return {};
    }
    if (!Prompt::current()->openWith(written))
        Prompt::current()->message(Prompt::Icon::Warning, QStringLiteral("Tessaly"),
                                   QStringLiteral("数据已输出到文件“%1”，但无法用默认程序打开它。").arg(QDir::toNativeSeparators(written)),
                                   QMessageBox::Ok, QMessageBox::Ok);
    return written;
}

QString run(const DataGrid &grid, const Member &member, const QString &preparer, QWidget *parent)
{
    if (!DataGrid::commitOpenEditors(&grid))   // a cell still being typed into goes out with the rest
        return {};
    if (!grid.model()) {
        failureBox(member);
        return {};
    }
    return run(*grid.model(), member, preparer, parent ? parent : grid.window());
}

// ---- members

Member instrumentNameCatalogue()
{
    // With no title in the sheet, the column titles may take row 1, and fileTitle supplies the
    // file name and the progress dialog's caption.
    Member m;
    m.fileTitle = QStringLiteral("设备名称");
    m.headerRow = 1;
    m.headerFont = {QStringLiteral("宋体"), 12, true};
    m.headerCentred = true;
    m.headerWrap = true;
    m.dataFont = {QStringLiteral("宋体"), 10, false};
    m.dataWrap = true;
    m.dataVCentred = true;
    // Data columns not named in numericFields get the text format, so a code with leading zeros
    // keeps them.
    m.typing = Typing::Text;
    // Five bordered columns match the five widths below, and the date in the footer stands under
    // the last of them.
    m.borderLastColumn = 5;
    m.widths = {0, 15, 30, 30, 30};   // 0: the names' column is fitted to them
    m.preparer = false;
    m.footerRow = 1;
    m.dateLabel = QStringLiteral("打印时间：");
    m.dateColumn = 5;
    m.dateFormat = QStringLiteral("yyyy-M-d");
    m.errorTitle = QStringLiteral("Tessaly");
    return m;
}

}
