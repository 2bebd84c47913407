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
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QProgressDialog>
#include <algorithm>
#include <memory>
#include <optional>

namespace GridExport {

namespace {

int g_progressThreshold = 2000;
constexpr int ProgressStep = 500;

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
        const QString t = p.trimmed();
        if (t.isEmpty())
            continue;
        if (!out.isEmpty() && out.back().unicode() < 0x80 && out.back().isLetterOrNumber()
            && t.front().unicode() < 0x80 && t.front().isLetterOrNumber())
            out += QLatin1Char(' ');
        out += t;
    }
    return out;
}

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

enum class Kind { Text, Number, Bool, Date };

struct Column {
    int field = -1;   // in the DataSet; -1: an empty column
    Kind kind = Kind::Text;
    lxw_format *format = nullptr;
    lxw_format *timeFormat = nullptr;   // Kind::Date: a value with a time of day
};

struct OuterRow {
    double height = 0;
    QList<Cell> cells;
};

void failureBox(const Member &m)
{
    Prompt::current()->message(Prompt::Icon::Critical, m.errorTitle, QString::fromUtf8(FailureText), QMessageBox::Ok,
                               QMessageBox::Ok);
}

}

int progressThreshold() { return g_progressThreshold; }
void setProgressThreshold(int rows) { g_progressThreshold = rows; }

bool write(const DataSetModel &model, const Member &m, const QString &preparer, const QString &path,
           const QDate &printDate, QString *error, const Progress &progress)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const DataSet *ds = model.dataSet();
    if (m.headerRow < 1 || (!m.title.isEmpty() && m.headerRow < 2))
        return failed(QStringLiteral("the column titles must stand below the title"));
    for (const Line &l : m.above)
        if (l.row <= (m.title.isEmpty() ? 0 : 1) || l.row >= m.headerRow)
            return failed(QStringLiteral("a line above the table must lie between the title and the column titles"));
    for (const Line &l : m.below)
        if (l.row < 1)
            return failed(QStringLiteral("a line below the table must lie below it"));

    XlsxWriter::Options opt;
    opt.constantMemory = m.constantMemory;
    XlsxWriter x(path, opt);
    try {
        const int cols = model.columnCount();
        const int rows = ds ? model.rowCount() : 0;
        const int borderLast = m.borderLastColumn > 0 ? m.borderLastColumn : cols;   // columns with borders

        auto cellStyle = [&](const Font &f, int col) {
            XlsxStyle s = styleOf(f);
            s.border = col < borderLast;
            return s;
        };

        // Formats per column, made once.
        QVector<lxw_format *> headerFormat(std::max(cols, borderLast));
        QVector<Column> columns(cols);
        for (int c = 0; c < headerFormat.size(); ++c) {
            XlsxStyle h = cellStyle(m.headerFont, c);
            h.wrap = m.headerWrap;
            if (m.headerCentred)
                h.align = Qt::AlignHCenter | Qt::AlignVCenter;
            headerFormat[c] = x.format(h);
        }
        for (int c = 0; c < cols; ++c) {
            Column &col = columns[c];
            const QString name = model.fieldAt(c);
            col.field = ds ? ds->fieldIndex(name) : -1;
            const FieldType type = col.field >= 0 ? ds->field(col.field).type : FieldType::String;
            const bool number = type == FieldType::Int || type == FieldType::Double || type == FieldType::Money;
            const bool keptNumber = m.typing == Typing::Display
                                    || m.numericFields.contains(name, Qt::CaseInsensitive);
            const bool typed = m.typedCells && m.typing == Typing::Display && c >= m.plainTextColumns;
            if (c >= m.plainTextColumns && number && keptNumber)
                col.kind = Kind::Number;
            else if (type == FieldType::Bool)
                col.kind = Kind::Bool;
            else if (typed && type == FieldType::DateTime)
                col.kind = Kind::Date;
            XlsxStyle d = cellStyle(m.dataFont, c);
            d.wrap = m.dataWrap;
            if (m.dataVCentred)
                d.align = Qt::AlignVCenter;
            if (col.kind == Kind::Number) {
                if (model.moneyFormat(name) || (typed && type == FieldType::Money))
                    d.numFormat = QStringLiteral("#,##0.00");
            } else if (col.kind == Kind::Date) {
                d.numFormat = QStringLiteral("yyyy-mm-dd");
                XlsxStyle withTime = d;
                withTime.numFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
                col.timeFormat = x.format(withTime);
            } else if (m.typing == Typing::Text && c >= m.plainTextColumns) {
                d.textFormat = true;
            }
            col.format = x.format(d);
        }
        XlsxStyle blankStyle = styleOf(m.dataFont);
        blankStyle.border = true;
        lxw_format *borderBlank = x.format(blankStyle);
        lxw_format *lineFormat = x.format(styleOf(m.lineFont));

        for (int c = 0; c < m.widths.size(); ++c)
            if (m.widths.at(c) > 0)
                x.setColumnWidth(c, m.widths.at(c));

        auto writeOuter = [&](int row1, const OuterRow &line) {
            if (line.height > 0)
                x.setRowHeight(row1 - 1, line.height);
            for (const Cell &cell : line.cells)
                if (cell.column >= 1)
                    x.writeString(row1 - 1, cell.column - 1, cell.text, lineFormat);
        };

        // Title and the lines above the table, in row order (rows go to disk in order).
        if (!m.title.isEmpty()) {
            if (m.titleHeight > 0)
                x.setRowHeight(0, m.titleHeight);
            x.writeString(0, std::max(1, m.titleColumn) - 1, m.title, x.format(styleOf(m.titleFont)));
        }
        QMap<int, OuterRow> above;
        for (const Line &l : m.above) {
            OuterRow &o = above[l.row];
            o.height = std::max(o.height, l.height);
            o.cells += l.cells;
        }
        for (auto it = above.cbegin(); it != above.cend(); ++it)
            writeOuter(it.key(), it.value());

        // Column titles and data: only these set the widths, as a fit before the title would.
        const int headerIndex = m.headerRow - 1;
        x.setMeasuring(true, m.headerFont.size);
        for (int c = 0; c < headerFormat.size(); ++c) {
            const QString caption = c < cols ? oneLine(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                                             : QString();
            x.writeString(headerIndex, c, caption, headerFormat.at(c));
        }
        x.setMeasuring(true, m.dataFont.size);
        // A paged list is read ahead in order while the rows are written.
        std::optional<DataSet::SequentialRead> walk;
        if (ds)
            walk.emplace(*ds);
        const QString dayWidth = QStringLiteral("yyyy-MM-dd");
        const QString timeWidth = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QString yes = m.yesNo ? QStringLiteral("是") : QStringLiteral("True");
        const QString no = m.yesNo ? QStringLiteral("否") : QStringLiteral("False");
        for (int r = 0; r < rows && x.ok(); ++r) {
            if (r >= model.rowCount())   // the list changed under a progress dialog
                break;
            const int row = headerIndex + 1 + r;
            for (int c = 0; c < cols; ++c) {
                const Column &col = columns.at(c);
                if (col.field < 0) {
                    x.writeString(row, c, QString(), col.format);
                    continue;
                }
                switch (col.kind) {
                case Kind::Number: {
                    const QVariant v = ds->valueAt(r, col.field);
                    bool isNumber = false;
                    const double d = v.isNull() ? 0 : v.toDouble(&isNumber);
                    if (isNumber)
                        x.writeNumber(row, c, d, col.format, model.textOf(c, v));
                    else
                        x.writeString(row, c, model.textOf(c, v), col.format);
                    break;
                }
                case Kind::Date: {
                    const QVariant v = ds->valueAt(r, col.field);
                    const QDateTime when = v.isNull() ? QDateTime() : v.toDateTime();
                    // The sheet counts days from 1900; anything earlier stays text.
                    if (!when.isValid() || when.date().year() < 1900) {
                        x.writeString(row, c, model.textOf(c, v), col.format);
                    } else if (when.time() == QTime(0, 0)) {
                        // Widths only: every date from 1900 to 9999 is as wide as its pattern.
                        x.writeDateTime(row, c, when, col.format, dayWidth);
                    } else {
                        x.writeDateTime(row, c, when, col.timeFormat, timeWidth);
                    }
                    break;
                }
                case Kind::Bool: {
                    const QVariant v = ds->valueAt(r, col.field);
                    x.writeString(row, c, v.isNull() ? QString() : (v.toBool() ? yes : no), col.format);
                    break;
                }
                case Kind::Text: {
                    QString text = model.textOf(c, ds->valueAt(r, col.field));
                    bool b = false;
                    if (m.yesNo && isTrueFalse(text, &b))
                        text = b ? yes : no;
                    x.writeString(row, c, text, col.format);
                    break;
                }
                }
            }
            for (int c = cols; c < borderLast; ++c)
                x.writeBlank(row, c, borderBlank);
            if (progress && (r + 1) % ProgressStep == 0)
                progress(r + 1, rows);
        }
        x.setMeasuring(false);

        // Lines below the table and the footer.
        const int lastRow = m.headerRow + rows;   // the table's last row (the titles when empty)
        QMap<int, OuterRow> below;
        for (const Line &l : m.below) {
            OuterRow &o = below[lastRow + l.row];
            o.height = std::max(o.height, l.height);
            o.cells += l.cells;
        }
        if (m.preparer || m.dateColumn > 0) {
            OuterRow &o = below[lastRow + std::max(1, m.footerRow)];
            if (m.preparer)
                o.cells += Cell{1, QStringLiteral("制单员：") + preparer};
            if (m.dateColumn > 0)
                o.cells += Cell{m.dateColumn, m.dateLabel + QLocale::c().toString(printDate, m.dateFormat)};
        }
        for (auto it = below.cbegin(); it != below.cend(); ++it)
            writeOuter(it.key(), it.value());

        x.fitMeasuredColumns();
        if (progress)
            progress(rows, rows);
    } catch (const std::exception &e) {
        x.close();
        QFile::remove(path);   // half a list is no export
        return failed(QString::fromUtf8(e.what()));
    }
    if (!x.close())
        return failed(x.errorText());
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

QString run(const DataSetModel &model, const Member &member, const QString &preparer, QWidget *parent)
{
    const QString path = targetPath(member);
    if (path.isEmpty()) {
        failureBox(member);
        return {};
    }
    std::unique_ptr<QProgressDialog> dialog;
    const int rows = model.rowCount();
    if (rows >= g_progressThreshold) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在输出数据到Excel……"), QString(), 0, rows, parent);
        dialog->setObjectName(QStringLiteral("ExportProgress"));
        dialog->setWindowTitle(member.title.isEmpty() ? member.fileTitle : member.title);
        dialog->setWindowModality(Qt::ApplicationModal);   // nothing may change the list meanwhile
        dialog->setCancelButton(nullptr);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setValue(0);
    }
    QPointer<QProgressDialog> shown = dialog.get();
    QString error;
    const bool ok = write(model, member, preparer, path, QDate::currentDate(), &error, [shown](int done, int) {
        if (shown)
            shown->setValue(done);
    });
    dialog.reset();
    if (!ok) {
        failureBox(member);
        return {};
    }
    if (!Prompt::current()->openWith(path))
        Prompt::current()->message(Prompt::Icon::Warning, QStringLiteral("Tessaly"),
                                   QStringLiteral("数据已输出到文件“%1”，但无法用默认程序打开它。").arg(QDir::toNativeSeparators(path)),
                                   QMessageBox::Ok, QMessageBox::Ok);
    return path;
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

Member instrumentRegisterDetail(const QString &title, const QString &lastColumn, const QString &tongYiBianHao,
                                const QString &yiQiMingCheng)
{
    Member m;
    m.title = title;
    m.titleColumn = 2;
    m.titleFont = {QStringLiteral("宋体"), 18, false};
    m.titleHeight = 30;
    m.yesNo = true;
    m.typedCells = true;
    m.borderLastColumn = XlsxWriter::columnIndex(lastColumn) + 1;   // 0 (the table's last) for a bad letter
    m.above = {Line{2, 20, {Cell{1, QStringLiteral("统一编号：") + tongYiBianHao + QStringLiteral("　仪器名称：") + yiQiMingCheng}}}};
    m.footerRow = 2;
    m.dateLabel = QStringLiteral("打印日期：");
    m.dateColumn = 3;
    m.dateFormat = QStringLiteral("yyyy-M-d");
    return m;
}

Member instrumentNameCatalogue()
{
    Member m;
    m.fileTitle = QStringLiteral("设备名称");
    m.headerRow = 1;
    m.headerFont = {QStringLiteral("宋体"), 12, true};
    m.headerCentred = true;
    m.headerWrap = true;
    m.dataFont = {QStringLiteral("宋体"), 10, false};
    m.dataWrap = true;
    m.dataVCentred = true;
    m.typing = Typing::Text;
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

const QList<RegisterTabExport> &instrumentRegisterTabs()
{
    static const QList<RegisterTabExport> t = {
        {QStringLiteral("检定记录"), false, QStringLiteral("仪器设备检定记录"), QStringLiteral("J")},
        {QStringLiteral("使用记录"), false, QStringLiteral("仪器设备使用记录"), QStringLiteral("I")},
        {QStringLiteral("归还记录"), false, QStringLiteral("仪器设备归还记录"), QStringLiteral("E")},
        {QStringLiteral("维修记录"), false, QStringLiteral("仪器设备维修记录"), QStringLiteral("J")},
        {QStringLiteral("保养记录"), false, QStringLiteral("仪器设备维护保养记录"), QStringLiteral("F")},
        {QStringLiteral("期间核查"), false, QStringLiteral("仪器设备核查记录"), QStringLiteral("G")},
        {QStringLiteral("随机资料"), false, QStringLiteral("仪器设备随机资料"), QStringLiteral("D")},
        {QStringLiteral("主要附件"), false, QStringLiteral("仪器设备主要附件"), QStringLiteral("H")},
        {QStringLiteral("主要附件"), true, QStringLiteral("附件检定记录"), QStringLiteral("J")},
        {QStringLiteral("报废记录"), false, QStringLiteral("仪器设备报废记录"), QStringLiteral("F")},
        {QStringLiteral("停用记录"), false, QStringLiteral("仪器设备停用记录"), QStringLiteral("F")},
    };
    return t;
}

}
