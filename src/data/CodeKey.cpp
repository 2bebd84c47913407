/*
 * Builds the comparison key of a code twice, as a C++ string and as an SQL expression over a
 * column. Both must trim the same blanks and fold the same letters, so a change to one needs the
 * same change in the other and in the indexes built on the expression.
 */
#include "data/CodeKey.h"

namespace CodeKey {

namespace {
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0D) || u == 0x3000;
}
}

QString of(const QString &code)
{
    qsizetype from = 0, to = code.size();
    while (from < to && isBlank(code.at(from)))
        ++from;
    while (to > from && isBlank(code.at(to - 1)))
        --to;
    QString out = code.mid(from, to - from);
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

QString sql(const QString &column, Dialect dialect)
{
    // SQLite's lower() folds ASCII only; PostgreSQL's would fold every letter, so it translates.
    if (dialect == Dialect::Postgres)
        return QStringLiteral("translate(btrim(") + column
               + QStringLiteral(", E' \\t\\n\\x0B\\f\\r\\u3000'), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')");
    // In char(), 9 to 13 are tab to carriage return and 12288 is U+3000, matching isBlank.
    return QStringLiteral("lower(trim(") + column + QStringLiteral(", ' ' || char(9, 10, 11, 12, 13, 12288)))");
}

}
