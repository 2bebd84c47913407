#pragma once
#include <QDateTime>
#include <QSharedPointer>
#include <QString>

// A spreadsheet number format code ("#,##0.00", "yyyy-mm-dd", "0.00%;[Red]-0.00%") applied to a
// cell's number, giving the text the cell shows when its column is wide enough.
//
// Shown: sections for positive, negative and zero values; the digit placeholders 0 # ?, the
// decimal point, thousands separators and scaling commas, percent, exponents, simple fractions,
// quoted and escaped literals, _x spaces (a *x fill adds nothing), colours, [$sym-lcid] currency
// symbols, General; the date and time codes y m d h s, [h] [m] [s], AM/PM, A/P, 上午/下午,
// aaa/aaaa and fractions of seconds. Anything else (conditions, other calendars, the system's long
// date, unknown letters) makes the format unshowable, and the cell gives its plain value.
class NumberFormat {
public:
    NumberFormat() = default;   // General
    explicit NumberFormat(const QString &code);

    // The code a built-in format id stands for as the Chinese edition shows it (14 is its short
    // date yyyy/m/d; 27-36 and 50-58 its dates with 年月日); empty for ids without one.
    static QString builtinCode(int id);

    bool isShowable() const;
    // The format shows a date or a time (its first section holds date or time codes).
    bool isDate() const;

    // The text of value in this format; the plain value (generalText) when the format cannot be
    // shown, or for a date outside the days a sheet can show.
    QString format(double value, bool date1904 = false) const;

    // General in full: the 15 significant digits a sheet keeps, trailing zeros dropped, never
    // with an exponent.
    static QString generalText(double value);

    // The date and time a day number stands for, to the millisecond. Invalid for the 29 February
    // 1900 that the 1900 system counts as day 60, for days before 1 (1900 system) or 0 (1904
    // system), and past 9999-12-31. In the 1900 system 1 to 59 are 1900-01-01 to 1900-02-28 and
    // from 61 on the count is one day more than the days since 1899-12-31.
    static QDateTime dateTimeOf(double serial, bool date1904);
    // The day number of a date and time.
    static double serialOf(const QDateTime &when, bool date1904);

    struct Data;

private:
    QSharedPointer<const Data> d;   // null: General
};
