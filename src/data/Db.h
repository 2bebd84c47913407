#pragma once
#include "data/DbError.h"
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlError;

enum class Dialect { Sqlite, Postgres };

// Where the main connection goes: one description for start-up and the settings editor.
struct ConnectionSpec {
    Dialect dialect = Dialect::Sqlite;
    QString sqlitePath;     // Sqlite: the database file
    QString host;           // Postgres: host name; "(local)" or empty for the Unix socket
    int port = 0;           // Postgres: 0 = default
    QString databaseName;   // Postgres
    QString userName;       // Postgres: empty = the operating-system user
    QString password;       // Postgres: plain text, only in memory
    QString options;        // Postgres: extra libpq options (tests)
};

// Keeps the named connections and knows their dialect.
namespace Db {
inline constexpr const char *MainName = "ADOConnection_Main";

QSqlDatabase main();
Dialect dialect(const QSqlDatabase &db = main());
inline bool isPostgres(const QSqlDatabase &db = main()) { return dialect(db) == Dialect::Postgres; }

// Opens (closing first) the connection `name` as `spec` describes it. With manageSchema a missing
// SQLite file, or an empty database, is given the schema and seed rows and older schemas are
// upgraded; without it the database is opened as it is (a missing SQLite file is an error).
// A connection of the same kind already there is opened again in place: windows and queries
// holding it go on working with the new session (when the open fails it stays, closed).
// Throws DbError on failure.
QSqlDatabase open(const ConnectionSpec &spec, const QString &name = QString::fromLatin1(MainName),
                  bool manageSchema = true);
void close(const QString &name = QString::fromLatin1(MainName));

// A lost session. A statement that fails because the server ended the session (PostgreSQL; an
// SQLite file has no session to lose) fails as DbError ConnectionLost and is never run again,
// since its effect is unknown; its transaction rolls back. The connection is opened again through
// open() with the settings it was last opened with: at once when no transaction is open, else when
// the last one ends, and when that fails, before each later statement outside a transaction
// (NoConnection while it keeps failing).
bool isBroken(const QString &name);
// Opens `name` again as it was last opened; false (the reason logged) when it fails, inside a
// transaction, or for a connection that open() did not make.
bool reopen(const QString &name);
// Called before every statement of Sql and Transaction on `db`; throws as described above.
void beforeStatement(const QSqlDatabase &db);
// The DbError of a failed statement; a lost session is marked (and, with reopenAtOnce, opened
// again at once outside a transaction) before it is returned.
DbError failure(const QSqlDatabase &db, const QSqlError &error, const QString &sql, bool reopenAtOnce = true);
// Counts the opens of a connection: a query prepared before the count changed belongs to an
// ended session.
quint64 session(const QSqlDatabase &db);

// Runs the schema and seed scripts on an empty database, then any upgrades in order. Without
// `upgrade` the database stays at the first version, for a bulk load before upgradeSchema.
void createSchema(QSqlDatabase db, bool upgrade = true);
void upgradeSchema(QSqlDatabase db);
int schemaVersion(QSqlDatabase db);
// What an existing SQLite file holds, read without writing into it (a backup before a restore, a
// configured file before it is used); *schemaVersion gets its user_version. Throws DbError when
// the file cannot be opened for reading.
enum class FileKind { Empty, Ours, Foreign, Unreadable };
FileKind inspectSqliteFile(const QString &path, int *schemaVersion = nullptr);
// Runs a script of statements separated by ';' at line ends (comment lines start with "--").
void runScript(QSqlDatabase db, const QString &script);
QStringList splitScript(const QString &script);

// Where notes of opening and upgrading go (the application sends them to its daily log); without
// a sink they go to qWarning. A sink that throws loses the line, never the connection.
void setLogSink(std::function<void(const QString &)> sink);
void log(const QString &line);

// Table and column names of the live database, for checking identifiers passed as parameters.
bool isKnownTable(const QString &table, QSqlDatabase db = main());
bool isKnownColumn(const QString &table, const QString &column, QSqlDatabase db = main());
// Throws std::invalid_argument unless table (and column) exist.
void requireKnown(const QString &table, const QString &column = QString(), QSqlDatabase db = main());
void forgetKnownNames();
}
