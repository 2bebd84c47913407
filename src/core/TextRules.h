#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Full-width forms of the old code page (A1A1 and A3A1..A3FE) become ASCII; A1E7 is "$",
// A1A3 is "." and A1AB is "~", while A3A4, A3AE and A3FE stay as they are.
QString FullWidthToHalfWidth(const QString &text);

// FullWidthToHalfWidth, then every ASCII character dropped: "仪器名称：" -> "仪器名称".
QString KeepChineseChars(const QString &text);

// Pieces between separators, each trimmed, empty pieces left out.
QStringList SplitTrimmed(const QString &text, QChar separator);

// Codes (the unified instrument code, tool codes, scanned codes) and dictionary names are kept
// without surrounding blanks and compared without regard to the case of ASCII letters, as the
// earlier back ends compared them. Other letters keep their case: database lower() folds only
// ASCII on SQLite and by locale on PostgreSQL, so both sides fold ASCII alone.
namespace TextRules {
// The blanks a code loses at both ends: ASCII space, tab, line feed, vertical tab, form feed,
// carriage return and the ideographic space U+3000.
bool isCodeBlank(QChar c);
// The code without those blanks at either end.
QString trimCode(const QString &code);
// trimCode, then A-Z folded to a-z: two codes are the same when these are equal.
QString normaliseCode(const QString &code);
}
