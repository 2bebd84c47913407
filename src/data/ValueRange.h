#pragma once
#include <QString>

// What a column can hold, from its declared type, so that a value is refused with a message
// before the database would refuse it (PostgreSQL) or keep it in another form (SQLite).
struct ValueRange {
    enum Kind { Unbounded, Integer, Decimal, Float };
    Kind kind = Unbounded;
    double min = 0;   // inclusive bounds; Decimal: within ±(10^(precision-scale) - 10^-scale)
    double max = 0;
    int scale = -1;   // Decimal: digits after the point the column keeps
    int precision = 0;   // Decimal: digits in all
    bool bounded() const { return kind != Unbounded; }
    bool contains(double x) const { return !bounded() || (x >= min && x <= max); }
};

namespace ValueRanges {
// smallint, integer, bigint (int2/int4/int8 and SQLite's spellings), numeric(p,s) / decimal(p,s),
// real, double precision, float. A bare NUMERIC is a money column (numeric(19,4) on PostgreSQL,
// whose information schema reports it bare too). INTEGER is read as PostgreSQL's 32-bit integer
// on both back ends, so both take the same values. Anything else is Unbounded.
ValueRange fromDeclaredType(const QString &declaredType);
// A whole-number range narrower than the type's (a cycle of 0 to 1200 months).
ValueRange integerRange(qint64 min, qint64 max);
// The dates both back ends store and read back as dates.
inline constexpr int MinYear = 1;
inline constexpr int MaxYear = 9999;
// Money: numeric(19,4).
inline constexpr int MoneyPrecision = 19;
inline constexpr int MoneyScale = 4;
}
