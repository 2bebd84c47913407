#pragma once
#include "data/Db.h"
#include <QString>

// The form in which record codes are compared for uniqueness and searched: blanks (ASCII space,
// tab to carriage return, and the ideographic space) trimmed at both ends, ASCII letters in lower case, other characters as they
// are. The SQL form is the one the unique indexes are built on, so the check in C++, the check
// in SQL and the index agree on both back ends.
namespace CodeKey {
QString of(const QString &code);
// The same over a column (a program constant, never user text).
QString sql(const QString &column, Dialect dialect);
}
