#pragma once
#include "data/Db.h"
#include <QString>

// The contains search of the lists and choosers: the typed text anywhere in the column, letter
// case ignored, with %, _ and the escape character of the text itself taken literally.
namespace SqlLike {
// "%" + text + "%", the text's own %, _ and ! escaped with "!".
QString containsPattern(const QString &typed);
// Letter case ignored. PostgreSQL's LIKE minds the case, so there both sides are folded
// ("LOWER(column) LIKE LOWER(:param) ESCAPE '!'", as far as the server's locale folds letters);
// SQLite's LIKE already ignores the case of ASCII letters, exactly as far as its lower() folds,
// so there the column is left unfolded and a long list is searched without a function call per
// row and column.
QString likeCondition(const QString &column, const QString &param, Dialect dialect);
// On the main connection's back end.
QString likeCondition(const QString &column, const QString &param);
}
