#include "data/CodeKey.h"

namespace CodeKey {

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QChar(0x3000);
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
               + QStringLiteral(", chr(32) || chr(9) || chr(10) || chr(13) || chr(12288)), "
                                "'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')");
    return QStringLiteral("lower(trim(") + column + QStringLiteral(", char(32, 9, 10, 13, 12288)))");
}

}
