#pragma once
#include <QString>

// In core/ so that data/ finds its settings file without reaching up to platform/.
// The base folder: ConfigParam.ini, Data/, log/, temp/, temppic/, Backup/, Excel/ live below it.
namespace AppDirs {
// The executable's folder when writable, else $XDG_DATA_HOME/tessaly.
QString base();
void setBase(const QString &folder);   // tests and the command line
QString file(const QString &name);     // base()/name, not created
// base()/name/, created when missing; empty text when it cannot be created.
QString sub(const QString &name);
}
