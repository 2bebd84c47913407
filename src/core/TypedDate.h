#pragma once
#include <QDate>
#include <QString>

// Dates as a person types them into a date box: "2025-03-15", "2025-3-5", "2025/3/5",
// "2025.3.5" or "20250315". A blank box (spaces, separators or mask blanks only) is no date.
namespace TypedDate {

enum class Kind { Blank, Date, Invalid };

struct Parsed {
    Kind kind = Kind::Invalid;
    QDate date;   // valid only for Kind::Date
};

// Never turns an impossible date (2025-02-30) into another one: that is Invalid. Years run
// from 1 to 9999, the years both back ends store and read back.
Parsed parse(const QString &text);

// True for text that can still grow into a date (what a box lets the user type).
bool mayBecomeDate(const QString &text);

// The form the boxes show.
inline QString format() { return QStringLiteral("yyyy-MM-dd"); }
QString text(const QDate &date);

}
