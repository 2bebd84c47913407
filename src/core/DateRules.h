#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Adds calendar months; a day past the end of the target month is clamped to its last day
// (31 January + 1 month = 28/29 February), as QDate::addMonths does. Invalid stays invalid.
// The SQLite and PostgreSQL month expressions must give the same results.
QDate addMonthsClamped(const QDate &date, int months);

// Text form of date-times stored on SQLite: "yyyy-MM-dd HH:mm:ss", no milliseconds, no "T".
// An invalid value gives the empty text.
QString dbDateTimeText(const QDateTime &dateTime);
// A date alone: "yyyy-MM-dd 00:00:00".
QString dbDateText(const QDate &date);
// Reads "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" and ISO 8601 with "T" (optional milliseconds and
// zone; a zoned value is turned into local time). Anything else gives an invalid QDateTime.
QDateTime parseDbDateTime(const QString &text);

// The status-bar clock: "2024年3月5日 09:07:02".
QString clockText(const QDateTime &dateTime);

// The stored next calibration date: the last calibration plus n months (clamped at the month's
// end) less one day. Invalid for an invalid date.
QDate ComputeNextCalibrationDate(const QDate &last, int months);
// The next check date a register stores when its cycle or last calibration date changes: the
// rule above for a cycle text that, trimmed, is a whole number of months (0 or more) and a valid
// date. Nothing (the stored date stays as it was) for an empty or other cycle or an empty date.
std::optional<QDate> ComputeNextCheckDate(const QString &cycleText, const QDate &last);
// The displayed next dates (calibration, maintenance, interim check): plain month addition.
namespace DateRules {
QDate nextDueDate(const QDate &last, int months);
}
