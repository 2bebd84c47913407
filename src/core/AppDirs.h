#pragma once
#include <QString>

// In core/ so that data/ finds its settings file without reaching up to platform/.
// The base folder: ConfigParam.ini, Data/, log/, temp/, temppic/, Backup/, Excel/ live below it.
namespace AppDirs {
// The executable's folder when writable, else $XDG_DATA_HOME/tessaly (see choose()).
QString base();
void setBase(const QString &folder);   // tests and the command line
// Takes the base folder from the program's folder: that folder when it is writable or when it
// holds ConfigParam.ini or Data/ (the register is there, read-only or not), else fallback.
// Returns what the user must be told about the choice, empty when nothing (also kept as notice()).
QString choose(const QString &programFolder, bool writable, const QString &fallback);
// What the user must be told about the base folder in use; empty when nothing.
QString notice();
QString file(const QString &name);     // base()/name, not created
// base()/name/, created when missing; empty text when it cannot be created.
QString sub(const QString &name);
// As sub(), a folder made for its owner alone (mode 0700) when missing.
QString privateSub(const QString &name);
}
