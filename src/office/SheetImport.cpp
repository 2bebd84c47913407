#include "office/SheetImport.h"
#include "core/AppDirs.h"
#include "core/TypedDate.h"
#include "data/RowGroups.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace SheetImport {

int Layout::lastColumn() const
{
    int last = 0;
    for (const Field &f : fields)
        last = std::max(last, f.column);
    for (int c : endWhenEmpty)
        last = std::max(last, c);
    return last;
}

int Layout::indexOf(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

WorkbookReader::EndRow endRow(const Layout &layout)
{
    return [first = layout.firstRow, columns = layout.endWhenEmpty](const SheetRow &row) {
        if (row.number < first)
            return false;
        for (int c : columns)
            if (row.text(c).trimmed().isEmpty())
                return true;
        return false;
    };
}

QString text(const SheetCell &cell) { return cell.text; }

namespace {

// The text of a date as people write it: 2023-5-1, 2023/5/1, 2023.5.1, 20230501 or 2023年5月1日,
// optionally followed by a time of day (8:30, 08:30:15).
QDateTime parseDateText(const QString &raw)
{
    const QString s = raw.trimmed();
    if (s.isEmpty())
        return QDateTime();
    static const QRegularExpression shape(QStringLiteral(
        "^(\\S+?)(?:日)?(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression chinese(QStringLiteral("^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})$"));
    const QRegularExpressionMatch m = shape.match(s);
    if (!m.hasMatch())
        return QDateTime();
    QString day = m.captured(1);
    const bool hadRi = s.contains(QStringLiteral("日"));
    QDate date;
    if (const QRegularExpressionMatch c = chinese.match(day); c.hasMatch()) {
        date = QDate(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt());
    } else {
        if (hadRi)
            return QDateTime();
        const TypedDate::Parsed p = TypedDate::parse(day);
        if (p.kind != TypedDate::Kind::Date)
            return QDateTime();
        date = p.date;
    }
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    if (m.capturedLength(2) > 0) {
        time = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0);
        if (!time.isValid())
            return QDateTime();
    }
    return QDateTime(date, time);
}

QString numberText(const SheetCell &cell)
{
    QString s = cell.text.trimmed();
    s.remove(QLatin1Char(','));
    return s;
}
}

QDateTime toDateTime(const SheetCell &cell)
{
    if (cell.isDate)
        return cell.dateTime;   // invalid where it stands for no day
    if (cell.kind != SheetCell::Text)
        return QDateTime();     // a plain number or a boolean is no date
    return parseDateText(cell.text);
}

QDate toDate(const SheetCell &cell)
{
    const QDateTime dt = toDateTime(cell);
    return dt.isValid() ? dt.date() : QDate();
}

std::optional<double> toNumber(const SheetCell &cell)
{
    bool ok = false;
    const double v = numberText(cell).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> toWhole(const SheetCell &cell, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const QString s = numberText(cell);
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (!ok) {
        // Digits past the 64-bit range are still a whole number, one no column holds.
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
        if (tooLarge && digits.match(s).hasMatch())
            *tooLarge = true;
        return std::nullopt;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    return int(v);
}

bool convert(const SheetRow &row, const Layout &layout, Values &values, QString *reason)
{
    values.resize(layout.fields.size());
    for (int i = 0; i < layout.fields.size(); ++i) {
        const Field &f = layout.fields.at(i);
        const SheetCell &cell = row.cell(f.column);
        QVariant &v = values[i];
        switch (f.type) {
        case Type::Text: {
            QString t = cell.text;
            if (f.width > 0 && t.size() > f.width) {
                if (f.refuseLonger) {
                    if (reason)
                        *reason = QStringLiteral("%1超过 %2 个字符").arg(f.label).arg(f.width);
                    return false;
                }
                t.truncate(f.width);
                if (t.back().isHighSurrogate())
                    t.chop(1);   // never half a character
            }
            v = t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
            break;
        }
        case Type::Date: {
            const QDate d = toDate(cell);
            v = d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
            break;
        }
        case Type::DateTime: {
            const QDateTime dt = toDateTime(cell);
            v = dt.isValid() ? QVariant(dt) : QVariant(QMetaType(QMetaType::QDateTime));
            break;
        }
        case Type::Number: {
            const std::optional<double> n = toNumber(cell);
            v = n ? QVariant(*n) : QVariant(QMetaType(QMetaType::Double));
            break;
        }
        case Type::Whole: {
            bool tooLarge = false;
            const std::optional<int> n = toWhole(cell, &tooLarge);
            if (tooLarge) {
                if (reason)
                    *reason = QStringLiteral("%1“%2”超出整数的范围").arg(f.label, cell.text.trimmed());
                return false;
            }
            v = n ? QVariant(*n) : QVariant(QMetaType(QMetaType::Int));
            break;
        }
        }
    }
    return true;
}

QString Outcome::stopText() const
{
    return QStringLiteral("导入在工作表“%1”第 %2 行停止：%3。已导入 %4 行。").arg(sheet).arg(row).arg(reason).arg(stored);
}

namespace {

// The reason of a refused row for the user, and the line for the log.
void describe(const std::exception &e, QString &reason, QString &log)
{
    if (const auto *r = dynamic_cast<const RowRefused *>(&e)) {
        reason = r->text();
        log = reason;
    } else if (const auto *d = dynamic_cast<const DbError *>(&e)) {
        reason = d->kind() == DbError::Kind::Refusal ? d->driverText() : QStringLiteral("数据库未能保存（%1）").arg(d->detail());
        log = d->message();
    } else {
        reason = QString::fromStdString(e.what());
        log = reason;
    }
    while (reason.endsWith(QStringLiteral("。")) || reason.endsWith(QStringLiteral("！")) || reason.endsWith(QLatin1Char('!')))
        reason.chop(1);
}

}

Outcome run(const QString &path, const Job &job)
{
    Outcome out;
    std::unique_ptr<WorkbookReader> reader = WorkbookReader::open(path, job.limits);
    reader->setColumns(job.layout.lastColumn());
    const WorkbookReader::EndRow end = endRow(job.layout);

    // The first pass: the whole file, each sheet up to its end row; the data rows counted.
    int total = 0;
    const int first = job.layout.firstRow;
    const bool checked = reader->ok() && reader->check([&](const SheetRow &row) {
        if (end(row))
            return true;
        if (row.number >= first)
            ++total;
        return false;
    });
    if (!checked) {
        out.end = Outcome::End::Refused;
        out.fileError = reader->error();
        out.reason = out.fileError.reason;
        out.logText = out.fileError.text();
        return out;
    }
    if (job.progress && !job.progress(0, total)) {
        out.end = Outcome::End::Cancelled;
        return out;
    }

    RowGroups groups(job.db, job.groupMs, job.beginGroup);
    // A group that cannot commit is lost whole; the import stops there.
    auto commitOrStop = [&](const QString &sheet, int rowNumber) {
        try {
            groups.commit();
            return true;
        } catch (const std::exception &e) {
            groups.drop();
            out.end = Outcome::End::Stopped;
            out.sheet = sheet;
            out.row = rowNumber;
            describe(e, out.reason, out.logText);
            out.stored = groups.committed();
            return false;
        }
    };

    Values values;
    SheetRow row;
    for (int s = 0; s < reader->sheetCount(); ++s) {
        if (!reader->openSheet(s, end))
            break;
        while (reader->nextRow(row)) {
            if (row.number < first)
                continue;
            try {
                QString refusal;
                if (!convert(row, job.layout, values, &refusal))
                    throw RowRefused(refusal);
                groups.item([&] { job.storeRow(values, row); });
            } catch (const std::exception &e) {
                const QString sheet = reader->sheetName(s);
                QString reason, log;
                describe(e, reason, log);
                if (commitOrStop(sheet, row.number)) {   // the rows before it stay
                    out.end = Outcome::End::Stopped;
                    out.sheet = sheet;
                    out.row = row.number;
                    out.reason = reason;
                    out.stored = groups.committed();
                } else {
                    out.reason = reason;
                    log += QStringLiteral("；之前的行未能保存：") + out.logText;
                }
                out.logText = QStringLiteral("导入在工作表“%1”第 %2 行停止：%3").arg(sheet).arg(row.number).arg(log);
                return out;
            }
            if (groups.due()) {
                if (!commitOrStop(reader->sheetName(s), row.number))
                    return out;
                if (job.progress && !job.progress(groups.committed(), total)) {
                    out.end = Outcome::End::Cancelled;
                    out.stored = groups.committed();
                    return out;
                }
            }
        }
        if (!reader->ok())
            break;
    }
    if (!reader->ok()) {
        // The file changed since the first pass.
        const ReadError e = reader->error();
        if (!commitOrStop(e.sheet, e.row))
            return out;
        out.end = Outcome::End::Stopped;
        out.sheet = e.sheet;
        out.row = e.row;
        out.reason = e.reason;
        out.logText = e.text();
        out.stored = groups.committed();
        return out;
    }
    if (!commitOrStop(reader->sheetName(reader->sheetCount() - 1), row.number))
        return out;
    out.stored = groups.committed();
    if (job.progress)
        job.progress(out.stored, total);
    return out;
}

QString chooseWorkbook(const QString &title)
{
    const QString dir = AppDirs::sub(QStringLiteral("Excel"));
    return Prompt::current()->openFileName(title, dir, QStringLiteral("Excel 工作簿 (*.xlsx *.xls)"));
}

}
