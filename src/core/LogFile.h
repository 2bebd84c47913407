#pragma once
#include <QString>

// The error log's files: one entry a line, "yyyy-MM-dd HH:mm:ss", a tab and the message, in GBK
// as the older copies of the program wrote them. No box here: the caller decides what a
// failure means (WriteLogFile tells the user; start-up notes are dropped).
namespace LogFile {

// base()/log/, made for its owner alone (0700) when missing; empty when it cannot be made.
QString folder();

// "TessalyLog" + the day as yyyyMMdd: the stem of the day's file.
QString dailyStem();

// Appends one entry to the file (line breaks in the message become blanks); a new file is made
// for its owner alone (0600). False when it cannot be written.
bool append(const QString &path, const QString &message);

// Appends to the day's file in folder(); false when the folder or the file cannot be written.
bool appendToday(const QString &message);

}
