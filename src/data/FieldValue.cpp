/*
 * Converts loose values to the type a database field holds and refuses those the column cannot
 * keep. checked is the strict entry: it screens text, converts through toFieldValue, then applies
 * year, range and precision rules to the result. Conversion failures travel as
 * std::invalid_argument, which checked turns into a FieldValueError when the text is a complete
 * number and otherwise passes on. The functions share no mutable state, so they depend only on
 * their arguments.
 */
#include "data/FieldValue.h"
#include "core/DateRules.h"
#include "data/Sql.h"
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Never returns, so a switch case in toFieldValue can end in it without falling into the next one.
// checked relies on this exception type to tell a failed conversion from its own refusals.
[[noreturn]] void badValue(const QVariant &v)
{
    throw std::invalid_argument(("无效的值：" + v.toString()).toStdString());
}

// Digits of a typed number that a double must keep: leading zeros and the exponent do not count.
int significantDigits(const QString &text)
{
    // Sign, commas and point drop out because only digits are collected: "-0.00120e5" loses its
    // exponent, gives 000120, then 120, then 12, so the answer is 2. Plain zero gives 0.
    QString t = text.trimmed();
    const int e = int(t.indexOf(QRegularExpression(QStringLiteral("[eE]"))));
    if (e >= 0)
        t.truncate(e);
    QString digits;
    for (QChar c : std::as_const(t))
        if (c.isDigit())
            digits += c;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const int point = int(t.indexOf(QLatin1Char('.')));
    if (point < 0)   // trailing zeros of a whole number are digits of its size, kept exactly
        while (digits.endsWith(QLatin1Char('0')) && digits.size() > 15)
            digits.chop(1);
    else
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    return int(digits.size());
}

QString numberText(double x)
{
    // The limit keeps the cast inside qint64, whose largest value is about 9.2e18. Infinity and
    // NaN fail the first test and never reach the cast.
    if (std::fabs(x) < 1e18 && x == std::floor(x))
        return QString::number(qint64(x));
    return QString::number(x, 'g', 15);
}

QString rangeMessage(const ValueRange &r)
{
    switch (r.kind) {
    case ValueRange::Integer:
        return QStringLiteral("只能输入 %1 到 %2 之间的整数，请重新输入。").arg(numberText(r.min), numberText(r.max));
    case ValueRange::Decimal: {
        // The bound in digits, as the column declares it (a double would show it rounded).
        QString bound(std::max(1, r.precision - r.scale), QLatin1Char('9'));
        if (r.scale > 0)
            bound += QLatin1Char('.') + QString(r.scale, QLatin1Char('9'));
        // One arg fills both places of %1. With precision 5 and scale 2 the bound reads 999.99.
        return QStringLiteral("数值超出范围，只能输入 -%1 到 %1 之间的数，请重新输入。").arg(bound);
    }
    default:
        return QStringLiteral("数值超出可保存的范围，请重新输入。");
    }
}

bool isNumber(FieldType type)
{
    return type == FieldType::Int || type == FieldType::Double || type == FieldType::Money;
}
}

// The null still carries the field's type, except for Variant, which gets an invalid QVariant.
QVariant nullFieldValue(FieldType type)
{
    switch (type) {
    case FieldType::String: return QVariant(QMetaType::fromType<QString>());
    case FieldType::Int: return QVariant(QMetaType::fromType<int>());
    case FieldType::Double: case FieldType::Money: return QVariant(QMetaType::fromType<double>());
    case FieldType::Bool: return QVariant(QMetaType::fromType<bool>());
    case FieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
    case FieldType::Variant: break;
    }
    return QVariant();
}

QString cutToLength(const QString &text, int n)
{
    // A limit of zero or less means no limit. Counting can be skipped when the UTF-16 length
    // already fits, since there are never more characters than units.
    if (n <= 0 || text.size() <= n)
        return text;
    qsizetype i = 0;
    // A surrogate pair counts as one character and is never split. For a letter, a pair and a
    // letter (4 units) with n = 2, i goes 0, 1, 3 and the first three units stay.
    for (int count = 0; i < text.size() && count < n; ++count)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

QVariant toFieldValue(FieldType type, const QVariant &v, int maxLength)
{
    if (!v.isValid() || v.isNull())
        return nullFieldValue(type);
    const int id = v.typeId();
    // A variant can hold an invalid date without being null itself, so this is tested separately;
    // it becomes a null instead of an error.
    if ((id == QMetaType::QDateTime && !v.toDateTime().isValid()) || (id == QMetaType::QDate && !v.toDate().isValid()))
        return nullFieldValue(type);
    const bool isText = id == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    // Blank input clears a number, date, flag or blob. A String field keeps empty text and
    // surrounding spaces as they came.
    if (isText && text.isEmpty() && type != FieldType::String && type != FieldType::Variant)
        return nullFieldValue(type);
    switch (type) {
    case FieldType::String: {
        const QString s = v.toString();
        return cutToLength(s, maxLength);
    }
    case FieldType::Int: {
        bool ok = false;
        const qlonglong x = isText ? text.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            badValue(v);
        return FieldValues::intVariant(x);
    }
    case FieldType::Double:
    case FieldType::Money: {
        bool ok = false;
        // Grouping commas are dropped before parsing, so "1,234.5" becomes 1234.5.
        const double d = isText ? QString(text).remove(QLatin1Char(',')).toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            badValue(v);
        return QVariant(d);
    }
    case FieldType::Bool: {
        if (isText) {
            const QString t = text.toLower();
            if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t"))
                return QVariant(true);
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f"))
                return QVariant(false);
            badValue(v);
        }
        return QVariant(v.toBool());
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (isText)
            dt = parseDbDateTime(text);
        if (!dt.isValid())
            badValue(v);
        // The database keeps whole seconds.
        const QTime t = dt.time();
        // Cuts the milliseconds off without rounding: 10:00:00.900 becomes 10:00:00.
        dt.setTime(QTime(t.hour(), t.minute(), t.second()));
        return QVariant(dt);
    }
    case FieldType::Blob: return QVariant(v.toByteArray());
    case FieldType::Variant: break;
    }
    return v;
}

namespace FieldValues {

QVariant intVariant(qlonglong x)
{
    // Callers can get either integer type: 2147483647 comes back as int, 2147483648 stays
    // qlonglong.
    if (x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())
        return QVariant(int(x));
    return QVariant(x);
}

QString keyText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Gives a whole double the same text as the equal integer, so 3.0 and 3 both yield "3".
        // Below 9e15 a double still holds every whole number exactly.
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qlonglong(d));
        // Fifteen digits hide binary noise: the sum 0.1 + 0.2 yields "0.3".
        return QString::number(d, 'g', 15);
    }
    // Written as digits so that a flag matches a 0 or 1 that arrives as an integer.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.toString();
    }
}

QVariant checked(const QString &field, const QString &caption, FieldType type, int maxLength,
                 const ValueRange &range, const QVariant &value)
{
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText) {
        // Runs on the raw text, before conversion can trim or shorten it.
        if (const QString why = unstorableTextReason(value.toString()); !why.isEmpty())
            throw FieldValueError(field, caption, why);
    }
    QVariant v;
    try {
        v = toFieldValue(type, value, maxLength);
    } catch (const std::invalid_argument &) {
        // Digits that overflow the conversion are a number too large, not a number being typed.
        static const QRegularExpression numberRx(QStringLiteral("^\\s*[-+]?[\\d,]*\\d[\\d,]*(\\.\\d*)?([eE][-+]?\\d+)?\\s*$"));
        // "1e999" has the form of a number and gets the range message; "12a" or a lone "-" does
        // not, and the conversion error goes on to the caller.
        if (isText && isNumber(type) && numberRx.match(value.toString()).hasMatch())
            throw FieldValueError(field, caption, rangeMessage(range));
        throw;
    }
    if (v.isNull())
        return v;
    if (type == FieldType::DateTime) {
        const int y = v.toDateTime().date().year();
        if (y < ValueRanges::MinYear || y > ValueRanges::MaxYear)
            throw FieldValueError(field, caption, QStringLiteral("日期超出可保存的范围（0001-01-01 至 9999-12-31），请重新输入。"));
        return v;
    }
    if (!range.bounded() || !isNumber(type))
        return v;
    const double x = v.toDouble();
    // The finite test comes first because text such as "nan" can convert successfully.
    if (!std::isfinite(x) || !range.contains(x))
        throw FieldValueError(field, caption, rangeMessage(range));
    if (range.kind == ValueRange::Integer && x != std::floor(x))
        throw FieldValueError(field, caption, rangeMessage(range));
    // Applies to text only, as a value that arrives as a double has no typed digits left to count.
    if (range.kind == ValueRange::Float && isText && significantDigits(value.toString()) > 15)
        // A double keeps 15 significant digits: more would not read back as typed.
        throw FieldValueError(field, caption, QStringLiteral("数字最多 15 位有效数字，请重新输入。"));
    if (range.kind == ValueRange::Decimal && range.scale >= 0) {
        // Both back ends keep the column's decimals: PostgreSQL rounds, so round here for SQLite too.
        const double p = std::pow(10.0, range.scale);
        // With scale 2, 2.346 becomes 234.6, then 235, then 2.35; halves round away from zero. The
        // result is a double even if v held an integer.
        return QVariant(std::round(x * p) / p);
    }
    return v;
}

}
