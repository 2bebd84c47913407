#include "data/Db.h"
#include "data/CodeMatch.h"
#include "data/OpenLineIndex.h"
#include "data/Sql.h"
#include "data/WalCheckpointer.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <libpq-fe.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

static void initSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace Db {

QSqlDatabase main()
{
    return QSqlDatabase::database(QString::fromLatin1(MainName), false);
}

Dialect dialect(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Dialect::Postgres : Dialect::Sqlite;
}

static void execOrThrow(QSqlDatabase db, const QString &text)
{
    QSqlQuery q(db);
    if (!q.exec(text))
        throw DbError(q.lastError().driverText() + QStringLiteral(": ") + q.lastError().databaseText(),
                      q.lastError().nativeErrorCode(), text);
}

namespace {
// A new database file, readable by its owner only (it holds the password hashes); SQLite gives
// its -wal and -shm files the mode of the database file.
void createPrivateFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        throw DbError(QString::fromLocal8Bit(std::strerror(errno)), QString::number(errno), path);
    if (fd >= 0)
        ::close(fd);
}

// What an existing file holds, found without writing anything into it.
FileKind sqliteFileKind(const QString &path, int *schemaVersion = nullptr)
{
    if (schemaVersion)
        *schemaVersion = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(f.errorString(), QString(), path);
    const QByteArray head = f.read(16);
    f.close();
    if (head.isEmpty())
        return FileKind::Empty;
    if (head != QByteArray("SQLite format 3\0", 16))
        return FileKind::Foreign;
    const QString name = QStringLiteral("TessalyFileCheck");
    FileKind kind = FileKind::Unreadable;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            const int version = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
            const int objects = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next() ? q.value(0).toInt() : -1;
            const bool users = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                     "AND lower(name) = 'sys_users'"))
                               && q.next() && q.value(0).toInt() == 1;
            if (schemaVersion)
                *schemaVersion = qMax(version, 0);
            if (version < 0 || objects < 0)
                kind = FileKind::Unreadable;   // locked or damaged: not known to be another program's
            else if (version == 0 && objects == 0)
                kind = FileKind::Empty;
            else if (version >= 1 && users)
                kind = FileKind::Ours;
            else
                kind = FileKind::Foreign;
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return kind;
}
}

namespace {
// What open() made of each connection: the settings to open it with again, its session count, and
// whether its session was lost and not yet opened again.
struct Opened {
    ConnectionSpec spec;
    quint64 session = 0;
    bool broken = false;
};
QMutex openedLock;
QHash<QString, Opened> opened;
quint64 sessions = 0;
thread_local bool t_reopening = false;

void forget(const QString &name)
{
    QMutexLocker l(&openedLock);
    opened.remove(name);
}

void remember(const QString &name, const ConnectionSpec &spec)
{
    QMutexLocker l(&openedLock);
    Opened &o = opened[name];
    o.spec = spec;
    o.session = ++sessions;
    o.broken = false;
}

void markBroken(const QString &name)
{
    QMutexLocker l(&openedLock);
    auto it = opened.find(name);
    if (it != opened.end())
        it->broken = true;
}

const char *driverOf(Dialect d) { return d == Dialect::Postgres ? "QPSQL" : "QSQLITE"; }
}

void close(const QString &name)
{
    if (name == QLatin1String(MainName))
        WalCheckpointer::stop();
    forget(name);
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    forgetKnownNames();
}

namespace {
// The connection `name` ready to be opened with driver: the one there when it is of that kind
// (closed; its holders keep it), else a new one.
QSqlDatabase prepareConnection(const QString &name, const QString &driver, bool &reused)
{
    reused = QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).driverName() == driver;
    if (!reused) {
        close(name);
        return QSqlDatabase::addDatabase(driver, name);
    }
    if (name == QLatin1String(MainName))
        WalCheckpointer::stop();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
    forgetKnownNames();
    return db;
}

// An open that failed: a new connection goes again, a reused one stays for its holders.
[[noreturn]] void openFailed(QSqlDatabase &db, const QString &name, bool reused)
{
    const QSqlError e = db.lastError();
    if (!reused) {
        db = QSqlDatabase();   // no handle may outlive the removal
        QSqlDatabase::removeDatabase(name);
    }
    // The driver's text may name the user but never holds the password.
    throw DbError(e.driverText() + QStringLiteral(": ") + e.databaseText(), e.nativeErrorCode(), QStringLiteral("open"));
}

// Settings are written only where they change: a reused connection keeps its own, and a
// worker may be copying them (QSqlDatabase::cloneDatabase) meanwhile.
void configure(QSqlDatabase &db, const ConnectionSpec &spec)
{
    auto set = [](const QString &now, const QString &wanted, const std::function<void()> &write) {
        if (now != wanted)
            write();
    };
    if (spec.dialect == Dialect::Sqlite) {
        set(db.databaseName(), spec.sqlitePath, [&] { db.setDatabaseName(spec.sqlitePath); });
        const QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        set(db.connectOptions(), opts, [&] { db.setConnectOptions(opts); });
        return;
    }
    QString host = spec.host.trimmed();
    if (host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host.clear();
    set(db.hostName(), host, [&] { db.setHostName(host); });
    const int port = spec.port > 0 ? spec.port : -1;
    if (db.port() != port)
        db.setPort(port);
    set(db.databaseName(), spec.databaseName, [&] { db.setDatabaseName(spec.databaseName); });
    const QString user = spec.userName, password = spec.userName.isEmpty() ? QString() : spec.password;
    set(db.userName(), user, [&] { db.setUserName(user); });
    set(db.password(), password, [&] { db.setPassword(password); });
    QString opts = spec.options;
    if (!opts.contains(QLatin1String("connect_timeout")))
        opts += (opts.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=10");
    set(db.connectOptions(), opts, [&] { db.setConnectOptions(opts); });
}

QSqlDatabase openSession(const ConnectionSpec &spec, const QString &name, bool manageSchema)
{
    if (spec.dialect == Dialect::Sqlite) {
        const bool existed = QFileInfo::exists(spec.sqlitePath);
        if (!existed && !manageSchema)
            throw DbError(QStringLiteral("database file not found"), QString(), spec.sqlitePath);
        if (!existed)
            createPrivateFile(spec.sqlitePath);
        else if (manageSchema) {
            // Another program's database, or no database at all, is left exactly as it is.
            const FileKind kind = sqliteFileKind(spec.sqlitePath);
            if (kind == FileKind::Foreign)
                throw UnusableDatabase(QStringLiteral("设置的数据库文件不是Tessaly的数据库，程序没有使用也没有改动它。"),
                                       spec.sqlitePath);
            if (kind == FileKind::Unreadable)
                throw DbError(QStringLiteral("database file cannot be read"), QString(), spec.sqlitePath);
        }
    }
    bool reused = false;
    QSqlDatabase db = prepareConnection(name, QString::fromLatin1(driverOf(spec.dialect)), reused);
    configure(db, spec);
    if (!db.open())
        openFailed(db, name, reused);
    if (spec.dialect == Dialect::Sqlite) {
        execOrThrow(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
        execOrThrow(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        execOrThrow(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
        execOrThrow(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
        // A file that exists but holds no tables (a fresh or half-made one) gets the schema too.
        if (manageSchema) {
            if (schemaVersion(db) == 0)
                createSchema(db);
            else
                upgradeSchema(db);
        }
        if (name == QLatin1String(MainName)) {
            // No commit of the main connection waits for a checkpoint: a thread does them.
            execOrThrow(db, QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            WalCheckpointer::start(spec.sqlitePath);
        }
        return db;
    }
    execOrThrow(db, QStringLiteral("SET client_min_messages = warning"));
    // The planner's JIT costs more than it saves on the reminder and list queries.
    execOrThrow(db, QStringLiteral("SET jit = off"));
    if (manageSchema)
        upgradeSchema(db);
    return db;
}
}

QSqlDatabase open(const ConnectionSpec &spec, const QString &name, bool manageSchema)
{
    QSqlDatabase db = openSession(spec, name, manageSchema);
    remember(name, spec);
    return db;
}

namespace {
// The server ended the session (or the connection is closed under a failed statement): SQLSTATE
// class 08 and the shutdown codes, or libpq no longer has a usable connection.
bool sessionLost(const QSqlDatabase &db, const QSqlError &error)
{
    if (dialect(db) != Dialect::Postgres)
        return false;
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return true;
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    const QByteArray type = QByteArray(h.isValid() ? h.typeName() : "").replace(' ', "");
    if (type != "PGconn*" && type != "pg_conn*")
        return false;
    PGconn *c = *static_cast<PGconn *const *>(h.constData());
    return !c || PQstatus(c) == CONNECTION_BAD;
}

bool known(const QString &name)
{
    QMutexLocker l(&openedLock);
    return opened.contains(name);
}
}

bool isBroken(const QString &name)
{
    QMutexLocker l(&openedLock);
    auto it = opened.constFind(name);
    return it != opened.cend() && it->broken;
}

quint64 session(const QSqlDatabase &db)
{
    QMutexLocker l(&openedLock);
    return opened.value(db.connectionName()).session;
}

bool reopen(const QString &name)
{
    ConnectionSpec spec;
    {
        QMutexLocker l(&openedLock);
        auto it = opened.constFind(name);
        if (it == opened.cend())
            return false;
        spec = it->spec;
    }
    if (t_reopening || TransactionDepth(QSqlDatabase::database(name, false)) > 0)
        return false;
    t_reopening = true;
    const auto done = qScopeGuard([] { t_reopening = false; });
    try {
        open(spec, name, false);
        log(QStringLiteral("数据库连接已重新建立（") + name + QStringLiteral("）"));
        return true;
    } catch (const std::exception &e) {
        markBroken(name);
        log(QStringLiteral("重新连接数据库失败（") + name + QStringLiteral("）：") + QString::fromUtf8(e.what()));
        return false;
    }
}

void beforeStatement(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    if (!isBroken(name))
        return;
    // Inside the transaction of the lost session nothing more can run; it ends with a rollback.
    if (TransactionDepth(db) > 0)
        throw DbError(QStringLiteral("the session was lost inside this transaction"), QString(), QString(),
                      DbError::Kind::ConnectionLost, name);
    if (!reopen(name))
        throw DbError(QStringLiteral("the connection could not be opened again"), QString(), QString(),
                      DbError::Kind::NoConnection, name);
}

DbError failure(const QSqlDatabase &db, const QSqlError &error, const QString &sql, bool reopenAtOnce)
{
    QString text = error.driverText();
    if (!error.databaseText().isEmpty())
        text += QStringLiteral(": ") + error.databaseText();
    const QString name = db.connectionName();
    if (t_reopening || !sessionLost(db, error))
        return DbError(text, error.nativeErrorCode(), sql);
    // Never run again: whether the server ran it before the end is unknown.
    log(QStringLiteral("与数据库服务器的连接已中断（") + name + QStringLiteral("）：") + text);
    if (!known(name))   // a worker's copy of a connection: it is not opened again
        return DbError(text, error.nativeErrorCode(), sql, DbError::Kind::ConnectionLost);
    markBroken(name);
    if (reopenAtOnce && TransactionDepth(db) == 0)
        reopen(name);
    return DbError(text, error.nativeErrorCode(), sql, DbError::Kind::ConnectionLost, name);
}

QStringList splitScript(const QString &script)
{
    QStringList out;
    QString cur;
    bool inTrigger = false;   // a SQLite trigger body holds statements of its own, up to END;
    int dollars = 0;          // a PostgreSQL function body is quoted between $$ and $$
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (cur.isEmpty() && line.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive)
            && !line.contains(QLatin1String("EXECUTE FUNCTION"), Qt::CaseInsensitive))
            inTrigger = true;
        dollars += int(line.count(QLatin1String("$$")));
        cur += raw + QLatin1Char('\n');
        if (inTrigger && line.compare(QLatin1String("END;"), Qt::CaseInsensitive) != 0)
            continue;
        if (dollars % 2 != 0)
            continue;
        if (line.endsWith(QLatin1Char(';'))) {
            inTrigger = false;
            QString stmt = cur.trimmed();
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty())
                out << stmt;
            cur.clear();
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

void runScript(QSqlDatabase db, const QString &script)
{
    for (const QString &stmt : splitScript(script))
        execOrThrow(db, stmt);
}

static QString resourceText(const QString &name)
{
    initSchemaResource();
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema resource missing: " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}

FileKind inspectSqliteFile(const QString &path, int *schemaVersion)
{
    return sqliteFileKind(path, schemaVersion);
}

int schemaVersion(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (dialect(db) == Dialect::Sqlite) {
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            return q.value(0).toInt();
        return 0;
    }
    if (!q.exec(QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL")) || !q.next() || !q.value(0).toBool())
        return 0;
    if (q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && q.next())
        return q.value(0).toInt();
    return 0;
}

namespace {

// The steps after the first schema, in order: each takes a database of the version before it.
void upgradeSteps(QSqlDatabase db)
{
    const bool pg = dialect(db) == Dialect::Postgres;
    if (schemaVersion(db) < 3) {
        Transaction t(db);
        runScript(db, resourceText(pg ? QStringLiteral("upgrade3_postgres.sql") : QStringLiteral("upgrade3_sqlite.sql")));
        t.commit();
        forgetKnownNames();
    }
    if (const int v = schemaVersion(db); v >= 1 && v < 4) {
        // PostgreSQL puts NULLs last ascending unless told; the lists sort them first, so the
        // indexes of the register's sort columns say NULLS FIRST (serving both directions) and
        // end with the key that breaks ties.
        Transaction t(db);
        if (dialect(db) == Dialect::Postgres) {
            const char *const steps[] = {
                "DROP INDEX IF EXISTS ix_D_YiQiSheBei_SheBeiBianHao",
                "CREATE INDEX ix_D_YiQiSheBei_SheBeiBianHao ON D_YiQiSheBei (SheBeiBianHao NULLS FIRST, BianHao)",
                "DROP INDEX IF EXISTS ix_D_YiQiSheBei_CatalogID_SheBeiBianHao",
                "CREATE INDEX ix_D_YiQiSheBei_CatalogID_SheBeiBianHao ON D_YiQiSheBei (CatalogID, SheBeiBianHao NULLS FIRST, BianHao)",
                "DROP INDEX IF EXISTS ix_D_YiQiSheBei_SheBeiMingCheng",
                "CREATE INDEX ix_D_YiQiSheBei_SheBeiMingCheng ON D_YiQiSheBei (SheBeiMingCheng NULLS FIRST, BianHao)",
                "DROP INDEX IF EXISTS ix_D_YiQiSheBei_GouRuRiQi",
                "CREATE INDEX ix_D_YiQiSheBei_GouRuRiQi ON D_YiQiSheBei (GouRuRiQi NULLS FIRST, BianHao)",
                "UPDATE schema_version SET version = 4",
            };
            for (const char *step : steps)
                execOrThrow(db, QString::fromLatin1(step));
        } else {
            execOrThrow(db, QStringLiteral("PRAGMA user_version = 4"));
        }
        t.commit();
    }
    if (const int v = schemaVersion(db); v >= 1 && v < 5) {
        // One code per tool or fixture, over both kinds: the unique index is made right after the
        // steps, at this and every later opening, by CodeMatch, which notes the clashes of a
        // database that already holds a code twice and leaves the index out until they go.
        execOrThrow(db, dialect(db) == Dialect::Postgres ? QStringLiteral("UPDATE schema_version SET version = 5")
                                                         : QStringLiteral("PRAGMA user_version = 5"));
    }
    if (const int v = schemaVersion(db); v >= 5 && v < 6) {
        // One open registration line per instrument; a database already holding such pairs
        // gets the index once they are resolved (OpenLineIndex::ensure, at every connect).
        OpenLineIndex::ensure(db);
        Transaction t(db);
        execOrThrow(db, dialect(db) == Dialect::Postgres ? QStringLiteral("UPDATE schema_version SET version = 6")
                                                         : QStringLiteral("PRAGMA user_version = 6"));
        t.commit();
    }
    if (const int v = schemaVersion(db); v >= 6 && v < 7) {
        // The latest calibration date of every instrument, indexed (LatestCalibration).
        Transaction t(db);
        runScript(db, resourceText(pg ? QStringLiteral("upgrade7_postgres.sql") : QStringLiteral("upgrade7_sqlite.sql")));
        t.commit();
        forgetKnownNames();
    }
    if (const int v = schemaVersion(db); v >= 7 && v < 8) {
        // The register's order by model, indexed (a scan of a large register per page was too slow).
        Transaction t(db);
        runScript(db, resourceText(pg ? QStringLiteral("upgrade8_postgres.sql") : QStringLiteral("upgrade8_sqlite.sql")));
        t.commit();
    }
    if (const int v = schemaVersion(db); v >= 8 && v < 9) {
        // The standards' order by standard number, indexed.
        Transaction t(db);
        runScript(db, resourceText(pg ? QStringLiteral("upgrade9_postgres.sql") : QStringLiteral("upgrade9_sqlite.sql")));
        t.commit();
    }
    if (const int v = schemaVersion(db); v >= 9 && v < 10) {
        // The document store's lists read from indexes (a catalogue's files, the search by name).
        Transaction t(db);
        runScript(db, resourceText(pg ? QStringLiteral("upgrade10_postgres.sql") : QStringLiteral("upgrade10_sqlite.sql")));
        t.commit();
    }
    if (const int v = schemaVersion(db); v >= 10 && v < 11) {
        // One number and one name per certificate: the unique indexes are made here (a new
        // database gets them with its schema) and at every later opening by CodeMatch, which
        // notes the clashes of a database already holding a number or name twice and leaves
        // that index out until they go. The list by number needs no index beyond its own.
        CodeMatch::ensureCertificateIndexes(db);
        execOrThrow(db, pg ? QStringLiteral("UPDATE schema_version SET version = 11") : QStringLiteral("PRAGMA user_version = 11"));
    }
}

}

void createSchema(QSqlDatabase db, bool upgrade)
{
    const bool pg = dialect(db) == Dialect::Postgres;
    {
        Transaction t(db);
        runScript(db, resourceText(pg ? QStringLiteral("postgres.sql") : QStringLiteral("sqlite.sql")));
        runScript(db, resourceText(QStringLiteral("seed.sql")));
        t.commit();
    }
    if (upgrade)
        upgradeSteps(db);
    forgetKnownNames();
}

void upgradeSchema(QSqlDatabase db)
{
    if (schemaVersion(db) == 0) {
        // An empty server database (made by the set-up wizard or by hand) gets the schema.
        if (dialect(db) != Dialect::Postgres)
            return;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"))
            && q.next() && q.value(0).toInt() == 0)
            createSchema(db);
        return;
    }
    upgradeSteps(db);
    // Databases made before the code indexes, or holding clashing codes: see CodeMatch.
    CodeMatch::ensureInstrumentCodeIndex(db);
    CodeMatch::ensureToolCodeIndex(db);
    CodeMatch::ensureCertificateIndexes(db);
    if (schemaVersion(db) >= 6)
        OpenLineIndex::ensure(db);
}

namespace {
std::function<void(const QString &)> &logSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}
}

void setLogSink(std::function<void(const QString &)> sink)
{
    logSink() = std::move(sink);
}

void log(const QString &line)
{
    if (!logSink()) {
        qWarning("%s", qUtf8Printable(line));
        return;
    }
    try {
        logSink()(line);
    } catch (...) {
        qWarning("%s", qUtf8Printable(line));
    }
}

namespace {
struct Names {
    QSet<QString> tables;
    QHash<QString, QSet<QString>> columns;   // lower-case table -> lower-case columns
};
// Recursive: reading the names may open a lost connection again, which forgets them. A standard
// mutex, which the thread checker sees (Qt's recursive one locks inside the library).
std::recursive_mutex namesLock;
QHash<QString, Names> namesByConn;

const Names &names(QSqlDatabase db)
{
    auto it = namesByConn.find(db.connectionName());
    if (it != namesByConn.end())
        return *it;
    Names n;
    if (dialect(db) == Dialect::Postgres) {
        beforeStatement(db);
        QSqlQuery q(db);
        // A lost session reads no names: nothing is kept, the next call asks again.
        const QString text = QStringLiteral("SELECT lower(table_name), lower(column_name) FROM information_schema.columns "
                                            "WHERE table_schema = current_schema()");
        if (!q.exec(text))
            throw failure(db, q.lastError(), text);
        while (q.next()) {
            n.tables.insert(q.value(0).toString());
            n.columns[q.value(0).toString()].insert(q.value(1).toString());
        }
        return *namesByConn.insert(db.connectionName(), n);
    }
    const QStringList tables = db.tables(QSql::AllTables);
    for (const QString &t : tables) {
        const QString lt = t.toLower();
        n.tables.insert(lt);
        const QSqlRecord r = db.record(t);
        QSet<QString> cols;
        for (int i = 0; i < r.count(); ++i)
            cols.insert(r.fieldName(i).toLower());
        n.columns.insert(lt, cols);
    }
    return *namesByConn.insert(db.connectionName(), n);
}
}

bool isKnownTable(const QString &table, QSqlDatabase db)
{
    std::lock_guard<std::recursive_mutex> l(namesLock);
    return names(db).tables.contains(table.toLower());
}

bool isKnownColumn(const QString &table, const QString &column, QSqlDatabase db)
{
    std::lock_guard<std::recursive_mutex> l(namesLock);
    const Names &n = names(db);
    auto it = n.columns.find(table.toLower());
    return it != n.columns.end() && it->contains(column.toLower());
}

void requireKnown(const QString &table, const QString &column, QSqlDatabase db)
{
    if (!isKnownTable(table, db))
        throw std::invalid_argument("unknown table: " + table.toStdString());
    if (!column.isEmpty() && !isKnownColumn(table, column, db))
        throw std::invalid_argument("unknown column: " + table.toStdString() + "." + column.toStdString());
}

void forgetKnownNames()
{
    std::lock_guard<std::recursive_mutex> l(namesLock);
    namesByConn.clear();
}

}
