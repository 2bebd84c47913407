/*
 * Converts dates to and from their stored text and works out due dates by calendar months. Stored
 * and displayed next dates follow different rules: ComputeNextCalibrationDate takes one day off,
 * DateRules::nextDueDate does not. Both go through addMonthsClamped, so they agree on month ends.
 */
#include "core/DateRules.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

QDate addMonthsClamped(const QDate &date, int months)
{
    return date.addMonths(months);
}

QString dbDateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // The C locale keeps the stored digits the same whatever the user's locale.
    return QLocale::c().toString(dateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dbDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime parseDbDateTime(const QString &text)
{
    // Qt's ISO reader is lenient about separators; only the stored forms are accepted.
    static const QRegularExpression form(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?(Z|[+-]\\d{2}:?\\d{2})?)?$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return QDateTime();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QString iso = t;
    // The pattern guarantees ten date characters first, so index 10 is the space or T.
    iso[10] = u'T';
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // The pattern checks shape only; 2024-02-30 passes it and is refused here.
    if (!dt.isValid())
        return QDateTime();
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}

QString clockText(const QDateTime &dateTime)
{
    return QLocale::c().toString(dateTime, QStringLiteral("yyyy年M月d日 hh:mm:ss"));
}

QDate ComputeNextCalibrationDate(const QDate &last, int months)
{
    // The clamp comes before the day is taken off: 31 January 2024 plus one month is 29 February,
    // stored as 28 February.
    return last.isValid() ? addMonthsClamped(last, months).addDays(-1) : QDate();
}

std::optional<QDate> ComputeNextCheckDate(const QString &cycleText, const QDate &last)
{
    bool ok = false;
    const int months = cycleText.trimmed().toInt(&ok);
    // Text such as "12个月" fails toInt and leaves the stored date alone; 0 is accepted and gives
    // the day before the last calibration.
    if (!ok || months < 0 || !last.isValid())
        return std::nullopt;
    return ComputeNextCalibrationDate(last, months);
}

QDate DateRules::nextDueDate(const QDate &last, int months)
{
    return last.isValid() ? addMonthsClamped(last, months) : QDate();
}
