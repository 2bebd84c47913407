#pragma once
#include <QString>
#include <QStringList>

// Reading and writing bits of SQL text that the datasets build their statements from.
namespace SqlText {
// A plain identifier (letters, digits, underscore; not starting with a digit).
bool isIdentifier(const QString &s);
// An identifier, or table.identifier.
bool isColumnRef(const QString &s);
// An identifier as the driver reported it, in double quotes.
QString quoted(const QString &name);
// The parts of text between separators outside parentheses and quotes.
QStringList splitTopLevel(const QString &text, QChar sep);
// Whether the SELECT limits its own rows (LIMIT, OFFSET or FETCH outside parentheses).
bool hasOwnLimit(const QString &sql);
}
