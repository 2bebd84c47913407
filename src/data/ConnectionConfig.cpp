/*
 * Reads the DataBaseConnect section of the ini file into the connection globals and a
 * ConnectionSpec, and opens the main connection from it. ConnectMain() runs
 * BuildConnectionString() first, checks what came out and then hands the spec to Db::open(). The
 * two share DBConnectionString: it is emptied at the start and stays empty for an unknown
 * DatabaseType, which is how ConnectMain() recognises that case. A failure leaves ConnectMain() as
 * false with a text, not as an exception.
 */
#include "data/ConnectionConfig.h"
#include "core/Des.h"
#include "core/IniFile.h"
#include "core/AppDirs.h"
#include "data/DbError.h"
#include <QFileInfo>

QString DBConnectionString;
int DBType = 0;
QString DBPath;
QString DBServerName;
QString DBDatabaseName;
QString DBUserName;
QString DBPassWord;
bool AutoStartServiceOn = false;
int YiQiWakeDays = 30;
int BiaoZhunWakeDays = 30;
int ZhengShuWakeDays = 30;
int WakeNumsValue = 0;

QString ConnectionConfig::configFilePath() { return AppDirs::file(QStringLiteral("ConfigParam.ini")); }
QString ConnectionConfig::defaultSqlitePath() { return AppDirs::file(QStringLiteral("Data/tessaly.db")); }

namespace {
// "host", "host:port" or "host,port"; "(local)" or empty means the Unix socket.
void splitServer(const QString &server, QString *host, int *port)
{
    QString s = server.trimmed();
    *port = 0;
    // The last separator splits, and only when text stands before it: "db1:5433" gives host db1
    // and port 5433.
    const int sep = std::max(s.lastIndexOf(QLatin1Char(',')), s.lastIndexOf(QLatin1Char(':')));
    if (sep > 0) {
        bool ok = false;
        const int p = s.mid(sep + 1).trimmed().toInt(&ok);
        // Text after the separator that is not a number stays part of the host, with port 0 for
        // "none given".
        if (ok) {
            *port = p;
            s = s.left(sep).trimmed();
        }
    }
    *host = s;
}
}

ConnectionSpec ConnectionConfig::postgresSpec(const QString &server, const QString &database, const QString &user,
                                              const QString &password)
{
    ConnectionSpec spec;
    spec.dialect = Dialect::Postgres;
    splitServer(server, &spec.host, &spec.port);
    spec.databaseName = database.trimmed();
    spec.userName = user.trimmed();
    // A password without a user name is dropped, so the spec carries both or neither.
    spec.password = spec.userName.isEmpty() ? QString() : password;
    return spec;
}

bool BuildConnectionString(ConnectionSpec *out)
{
    // Emptied before the first possible return, so a failed call cannot leave the text of an
    // earlier connection behind.
    DBConnectionString.clear();
    // SQLite needs no password and PostgreSQL uses the configured account: no built-in default.
    DBPassWord.clear();
    YiQiWakeDays = BiaoZhunWakeDays = ZhengShuWakeDays = 30;

    ConnectionSpec spec;
    const QString ini = ConnectionConfig::configFilePath();
    // Without an ini file the default SQLite path is used and the call succeeds, so a first start
    // needs no settings.
    if (!QFileInfo::exists(ini)) {
        spec.dialect = Dialect::Sqlite;
        spec.sqlitePath = ConnectionConfig::defaultSqlitePath();
        DBConnectionString = QStringLiteral("Data Source=") + spec.sqlitePath;
        if (out)
            *out = spec;
        return true;
    }

    IniFile f(ini);
    const QString section = QStringLiteral("DataBaseConnect");
    const QString type = f.value(section, QStringLiteral("DatabaseType")).trimmed();
    if (type.isEmpty())
        return false;
    bool numeric = false;
    const int t = type.toInt(&numeric);
    // "abc" ends here with false, while "7" passes as a number and reaches the last branch below
    // as an unknown kind.
    if (!numeric)
        return false;
    DBType = t;
    DBPath = f.value(section, QStringLiteral("DatabasePath"));
    DBServerName = f.value(section, QStringLiteral("ServerName"));
    DBDatabaseName = f.value(section, QStringLiteral("DatabaseName"));
    DBUserName = f.value(section, QStringLiteral("UserName"));
    DBPassWord = DecryptHexStr(f.value(section, QStringLiteral("PassWord")), DesKeyString());
    AutoStartServiceOn = f.value(QStringLiteral("system"), QStringLiteral("AutoStartService")) == QLatin1String("ON");

    if (DBType == 0) {
        spec.dialect = Dialect::Sqlite;
        spec.sqlitePath = DBPath.trimmed().isEmpty() ? ConnectionConfig::defaultSqlitePath() : DBPath.trimmed();
        DBConnectionString = QStringLiteral("Data Source=") + spec.sqlitePath;
    } else if (DBType == 1) {
        spec = ConnectionConfig::postgresSpec(DBServerName, DBDatabaseName, DBUserName, DBPassWord);
        // Server "pg1:5433", database "reg" and user "app" give
        // "Server=pg1,5433;Database=reg;User=app". The port is left out when it is 0, the user
        // when it is empty.
        DBConnectionString = QStringLiteral("Server=") + (spec.host.isEmpty() ? QStringLiteral("(local)") : spec.host)
                             + (spec.port ? QStringLiteral(",") + QString::number(spec.port) : QString())
                             + QStringLiteral(";Database=") + spec.databaseName
                             + (spec.userName.isEmpty() ? QString() : QStringLiteral(";User=") + spec.userName);
    } else {
        // An unknown kind leaves the connection empty: opening it fails.
        if (out)
            *out = spec;
        return true;
    }
    if (out)
        *out = spec;
    return true;
}

bool ConnectMain(QString *reason, QString *error)
{
    if (reason)
        reason->clear();
    if (error)
        error->clear();
    // Sets the text, if the caller wants one, and returns false, so each check below can report
    // and leave in one statement.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    try {
        ConnectionSpec spec;
        if (!BuildConnectionString(&spec))
            return fail(QStringLiteral("DatabaseType is not a number"));
        // BuildConnectionString() returned true here, so the empty text can only mean an unknown
        // kind.
        if (DBConnectionString.isEmpty())
            return fail(QStringLiteral("unknown DatabaseType"));
        if (spec.dialect == Dialect::Postgres && spec.databaseName.isEmpty())
            return fail(QStringLiteral("no DatabaseName"));
        // Only the default file is made on first start; a configured file that is missing is an
        // error, not a reason to start an empty register in its place.
        if (spec.dialect == Dialect::Sqlite && !QFileInfo::exists(spec.sqlitePath)
            && QFileInfo(spec.sqlitePath).absoluteFilePath() != QFileInfo(ConnectionConfig::defaultSqlitePath()).absoluteFilePath())
            return fail(QStringLiteral("database file not found: ") + spec.sqlitePath);
        Db::open(spec, QString::fromLatin1(Db::MainName), true);
        return true;
    } catch (const UnusableDatabase &e) {
        // This handler stands first because the first one that matches takes the exception; it is
        // the only one that fills *reason.
        if (reason)
            *reason = e.userMessage();
        return fail(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("unknown error"));
    }
}
