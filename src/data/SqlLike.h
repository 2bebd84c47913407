#pragma once
#include <QString>

// The contains search of the lists and choosers: the typed text anywhere in the column, letter
// case ignored, with %, _ and the escape character of the text itself taken literally.
namespace SqlLike {
// "%" + text + "%", the text's own %, _ and ! escaped with "!".
QString containsPattern(const QString &typed);
// "LOWER(column) LIKE LOWER(:param) ESCAPE '!'": the same match on both back ends (PostgreSQL's
// LIKE minds the case, SQLite's only for ASCII).
QString likeCondition(const QString &column, const QString &param);
}
