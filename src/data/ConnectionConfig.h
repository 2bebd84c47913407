#pragma once
#include "data/Db.h"
#include <QString>

// The connection globals, read from ConfigParam.ini in the base folder.
extern QString DBConnectionString;   // what the connection is, for display; never holds a password
extern int DBType;                   // 0 SQLite file, 1 PostgreSQL
extern QString DBPath;
extern QString DBServerName;
extern QString DBDatabaseName;
extern QString DBUserName;
extern QString DBPassWord;           // decrypted; only in memory
extern bool AutoStartServiceOn;
extern int YiQiWakeDays;
extern int BiaoZhunWakeDays;
extern int ZhengShuWakeDays;
extern int WakeNumsValue;

namespace ConnectionConfig {
QString configFilePath();            // base folder + ConfigParam.ini
QString defaultSqlitePath();         // base folder + Data/tessaly.db
// A PostgreSQL connection as the settings give it: ServerName "host", "host:port" or "host,port"
// ("(local)" or empty: the Unix socket); no account means the operating-system user.
ConnectionSpec postgresSpec(const QString &server, const QString &database, const QString &user,
                            const QString &password);
}

// Reads ConfigParam.ini into the globals and the connection spec. False when DatabaseType is blank
// or not a number; an unknown kind returns true with an empty connection string.
bool BuildConnectionString(ConnectionSpec *spec = nullptr);

// Opens the main connection from ConfigParam.ini; false (nothing shown, nothing logged) on failure,
// with the reason for the user in *reason when there is one to tell (a file that is not ours) and
// the error's own text, for the log, in *error.
bool ConnectMain(QString *reason = nullptr, QString *error = nullptr);
