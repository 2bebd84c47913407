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
