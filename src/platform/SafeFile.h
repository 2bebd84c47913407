#pragma once
#include <QByteArray>
#include <QString>

// A bare file name that is safe to put into a folder: the last part after any '/' or '\',
// control characters removed, edges trimmed; a name made only of dots or nothing becomes "file".
namespace SafeFile {
QString safeName(const QString &name);

// A path inside dir for SafeFile::safeName(name) that does not exist yet (a dangling link counts as
// existing): "name.ext", then "name (2).ext", "name (3).ext", ... Empty when none is free.
QString uniquePath(const QString &dir, const QString &name);

// Writes the file in one piece (QSaveFile) with mode 0600, never with execute bits.
// A symbolic link at path is replaced, its target is left alone. False on any failure.
bool writeNoExec(const QString &path, const QByteArray &data);

// Creates name (taken as it is: pass a bare, safe name) inside dir as a new file with mode 0600,
// never through a symbolic link: neither dir itself nor name may be one. Returns an open
// descriptor for writing, or -1 with errno set (EEXIST: the name is taken; ELOOP or ENOTDIR:
// dir is a link or no folder).
int createNewIn(const QString &dir, const QString &name);
}
