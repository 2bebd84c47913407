#pragma once

#include <QByteArray>
#include <QString>

// Text in the old double-byte code page (GBK, code page 936), through glibc's iconv.
// Used where files are "ANSI" and where byte counts of that code page matter.

// Characters GBK cannot hold become '?'.
QByteArray toGbk(const QString &text);
// Byte sequences that are not GBK become U+FFFD.
QString fromGbk(const QByteArray &bytes);

// Length as the old code page counts it: ASCII 1, every other character 2.
int gbkLength(const QString &text);
// The longest start of the text whose gbkLength is at most `bytes`; never splits a character.
QString gbkLeft(const QString &text, int bytes);
