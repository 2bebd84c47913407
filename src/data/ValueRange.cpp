/*
 * Translates a declared column type into the bounds its values must keep. The text is normalised,
 * then tried as integer, numeric and floating type in turn; a type that matches none gives the
 * default range, which accepts every number.
 */
#include "data/ValueRange.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ValueRanges {

ValueRange integerRange(qint64 min, qint64 max)
{
    ValueRange r;
    r.kind = ValueRange::Integer;
    // A double holds whole numbers exactly up to 2^53, so the 16- and 32-bit limits are exact;
    // larger ones may be rounded.
    r.min = double(min);
    r.max = double(max);
    r.scale = 0;
    return r;
}

namespace {
ValueRange decimal(int precision, int scale)
{
    ValueRange r;
    r.kind = ValueRange::Decimal;
    // Keeps both exponents below in range when the declared scale exceeds the precision. For
    // numeric(5,2) the limit is 10^3 - 10^-2 = 999.99.
    scale = std::clamp(scale, 0, precision);
    const double limit = std::pow(10.0, precision - scale) - std::pow(10.0, -scale);
    r.min = -limit;
    r.max = limit;
    r.scale = scale;
    r.precision = precision;
    return r;
}

ValueRange floating(double limit)
{
    ValueRange r;
    r.kind = ValueRange::Float;
    r.min = -limit;
    r.max = limit;
    return r;
}
}

ValueRange fromDeclaredType(const QString &declaredType)
{
    // Blanks and letter case are evened out first, so the comparisons below need one spelling
    // each.
    const QString d = declaredType.simplified().toLower();
    if (d.isEmpty())
        return {};
    if (d == QLatin1String("smallint") || d == QLatin1String("int2"))
        return integerRange(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (d == QLatin1String("bigint") || d == QLatin1String("int8"))
        return integerRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (d == QLatin1String("integer") || d == QLatin1String("int") || d == QLatin1String("int4")
        || d == QLatin1String("mediumint") || d == QLatin1String("tinyint"))
        return integerRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    static const QRegularExpression numRx(
        QStringLiteral("^(numeric|decimal)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
    if (const auto m = numRx.match(d); m.hasMatch()) {
        if (m.captured(2).isEmpty())
            return decimal(MoneyPrecision, MoneyScale);
        // Without a scale the column keeps whole numbers: numeric(10) reaches 9999999999.
        return decimal(m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    }
    if (d == QLatin1String("float4"))
        return floating(double(std::numeric_limits<float>::max()));
    // SQLite's REAL is eight bytes; PostgreSQL's real columns are declared double precision here.
    if (d == QLatin1String("real") || d == QLatin1String("double precision") || d == QLatin1String("double")
        || d == QLatin1String("float") || d == QLatin1String("float8"))
        return floating(std::numeric_limits<double>::max());
    // Text, date and blob types such as varchar(20) end here, unbounded.
    return {};
}

}
