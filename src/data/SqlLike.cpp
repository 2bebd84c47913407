/*
 * The two halves of a contains search depend on each other: the pattern escapes with "!", and the
 * condition's ESCAPE clause names that same character, so neither can change alone.
 */
#include "data/SqlLike.h"

namespace SqlLike {

QString containsPattern(const QString &typed)
{
    QString out;
    out.reserve(typed.size() + 4);
    out += QLatin1Char('%');
    for (QChar c : typed) {
        // Typed 50%! becomes %50!%!!%, where only the outer two % are wildcards.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            out += QLatin1Char('!');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

QString likeCondition(const QString &column, const QString &param, Dialect dialect)
{
    if (dialect == Dialect::Sqlite)
        return column + QStringLiteral(" LIKE ") + param + QStringLiteral(" ESCAPE '!'");
    return QStringLiteral("LOWER(") + column + QStringLiteral(") LIKE LOWER(") + param + QStringLiteral(") ESCAPE '!'");
}

QString likeCondition(const QString &column, const QString &param)
{
    return likeCondition(column, param, Db::dialect());
}

}
