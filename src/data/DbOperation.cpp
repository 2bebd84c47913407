#include "data/DbOperation.h"
#include "data/DbError.h"
#include "data/SchemaColumns.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace DbOperation {

namespace {

std::atomic<int> g_lockTimeoutMs{5000};
std::atomic<int> g_names{0};

QString foreignText() { return QStringLiteral("所选文件不是本系统的备份文件，不能还原！"); }
QString damagedText() { return QStringLiteral("备份文件已损坏或无法读取，不能还原！"); }
QString newerText() { return QStringLiteral("备份文件来自较新版本的程序，不能还原！"); }

Result done() { return {Status::Done, {}, {}, {}}; }
Result cancelled() { return {Status::Cancelled, {}, {}, {}}; }
// shown: a tool's text the user sees too; log: what only the log gets.
Result refused(const QString &why, const QString &shown = QString(), const QString &log = QString())
{
    return {Status::Refused, why, shown, log.isEmpty() ? shown : log};
}
// A tool's or the file system's own text, shown as it stands.
Result failed(const QString &toolText) { return {Status::Failed, {}, toolText, toolText}; }
// The database's text goes to the log only; the user reads what kind of failure it was.
Result failed(const DbError &e) { return {Status::Failed, e.userMessage(), {}, e.detail()}; }

bool tell(const Progress &progress, qint64 done, qint64 total) { return !progress || progress(done, total); }

QString connectionName(const char *what)
{
    return QStringLiteral("DbOperation_%1_%2").arg(QLatin1String(what)).arg(++g_names);
}

// The tables of our schema at `version`, in lower case (a table is as old as its oldest column).
QSet<QString> tablesOf(int version)
{
    QHash<QString, int> born;
    for (const Schema::Column &c : Schema::columns()) {
        if (c.isView())
            continue;
        const QString t = QString::fromUtf8(c.table).toLower();
        const auto it = born.constFind(t);
        born.insert(t, it == born.constEnd() ? c.since : qMin(*it, c.since));
    }
    QSet<QString> out;
    for (auto it = born.constBegin(); it != born.constEnd(); ++it)
        if (it.value() <= version)
            out.insert(it.key());
    return out;
}

// A new file beside target, for its owner alone; removed, with what SQLite made beside it,
// unless it was renamed over the target.
class TempBeside {
public:
    explicit TempBeside(const QString &target)
    {
        QTemporaryFile f(QFileInfo(target).absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
        f.setAutoRemove(false);
        if (f.open()) {
            m_path = f.fileName();
            f.close();
        } else {
            m_error = f.errorString();
        }
    }
    ~TempBeside()
    {
        if (m_kept || m_path.isEmpty())
            return;
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(m_path + QLatin1String(suffix));
    }
    TempBeside(const TempBeside &) = delete;
    TempBeside &operator=(const TempBeside &) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // Puts the file in the target's place in one step, and makes the rename itself durable.
    bool renameOver(const QString &target, QString *error)
    {
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_kept = true;
        const int fd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        return true;
    }

private:
    QString m_path;
    QString m_error;
    bool m_kept = false;
};

// ---- SQLite

QString sqlError(const QSqlError &e) { return e.driverText() + QStringLiteral(": ") + e.databaseText(); }

DbError sqlFailure(const QSqlError &e, const QString &what) { return DbError(sqlError(e), e.nativeErrorCode(), what); }

Result sqliteFailure(sqlite3 *h, int code, const QString &text = QString())
{
    return failed(DbError(text.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(h)) : text, QString::number(code),
                          QStringLiteral("backup")));
}

QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(sqlError(q.lastError()), q.lastError().nativeErrorCode(), sql);
    return q.next() ? q.value(0) : QVariant();
}

QStringList column(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(sqlError(q.lastError()), q.lastError().nativeErrorCode(), sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    const QByteArray type = QByteArray(v.isValid() ? v.typeName() : "").replace(' ', "");
    if (type != "sqlite3*")
        throw DbError(QStringLiteral("no native handle"), QString(), QString::fromLatin1(type));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        throw DbError(QStringLiteral("connection not open"), QString(), QString::fromLatin1(type));
    return h;
}

// A connection of this thread to a file, gone with the object.
class FileConnection {
public:
    FileConnection(const QString &path, bool readOnly) : m_name(connectionName("file"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            m_error = db.lastError();
    }
    ~FileConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    bool ok() const { return !m_error.isValid(); }
    DbError error() const { return sqlFailure(m_error, QStringLiteral("open")); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QSqlError m_error;
};

// A connection of this thread to the live database, opened as Db opens one, its schema left as
// it is. Throws DbError when it cannot be opened.
class LiveConnection {
public:
    explicit LiveConnection(const ConnectionSpec &spec) : m_name(connectionName("live")) { Db::open(spec, m_name, false); }
    ~LiveConnection() { Db::close(m_name); }
    LiveConnection(const LiveConnection &) = delete;
    LiveConnection &operator=(const LiveConnection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Copies the database of src into dst, a few megabytes a step, telling progress in pages after
// each step. A lock held by another connection is waited for (each step waits as long as the
// busy timeout of dst, and up to half a minute in all). An unfinished copy rolls dst back.
Result copyPages(sqlite3 *dst, sqlite3 *src, const Progress &progress)
{
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        return sqliteFailure(dst, sqlite3_extended_errcode(dst));
    sqlite3_stmt *st = nullptr;
    int pageSize = 4096;
    if (sqlite3_prepare_v2(src, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pageSize = qMax(512, sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    const int pagesPerStep = qMax(16, (8 << 20) / pageSize);
    QElapsedTimer busy;
    for (;;) {
        const int rc = sqlite3_backup_step(b, pagesPerStep);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!busy.isValid())
                busy.start();
            if (busy.elapsed() > 30000) {
                sqlite3_backup_finish(b);
                return sqliteFailure(dst, rc, QString::fromUtf8(sqlite3_errstr(rc)));
            }
            QThread::msleep(50);
        } else if (rc != SQLITE_OK) {
            const QString text = QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" (")
                                 + QString::fromUtf8(sqlite3_errmsg(dst)) + QLatin1Char(')');
            sqlite3_backup_finish(b);
            return sqliteFailure(dst, rc, text);
        } else {
            busy.invalidate();
        }
        const int total = sqlite3_backup_pagecount(b);
        if (!tell(progress, total - sqlite3_backup_remaining(b), total)) {
            sqlite3_backup_finish(b);
            return cancelled();
        }
    }
    if (sqlite3_backup_finish(b) != SQLITE_OK)
        return sqliteFailure(dst, sqlite3_extended_errcode(dst));
    return done();
}

Result sqliteBackup(const ConnectionSpec &spec, const QString &target, const Progress &progress)
{
    TempBeside temp(target);
    if (!temp.ok())
        return failed(temp.error());
    {
        LiveConnection live(spec);
        FileConnection out(temp.path(), false);
        if (!out.ok())
            return failed(out.error());
        // One read transaction across all the steps: the copy is the database as it stood when
        // it began, whatever others commit meanwhile, and no step has to start over.
        QSqlDatabase source = live.db();
        if (!source.transaction())
            return failed(sqlFailure(source.lastError(), QStringLiteral("BEGIN")));
        scalar(source, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const Result copied = copyPages(handleOf(out.db()), handleOf(source), progress);
        source.rollback();
        if (!copied.ok())
            return copied;
        // A file of its own: no write-ahead log to go with it.
        scalar(out.db(), QStringLiteral("PRAGMA journal_mode = DELETE"));
        const QString check = scalar(out.db(), QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            return {Status::Failed, QStringLiteral("备份出的文件没有通过检查，备份没有完成。"), {}, check};
    }
    QString error;
    if (!temp.renameOver(target, &error))
        return failed(error);
    return done();
}

struct Interrupt {
    const Progress *progress;
    bool stopped = false;
};

int onSqliteProgress(void *p)
{
    auto *i = static_cast<Interrupt *>(p);
    if (!tell(*i->progress, 0, 0))
        i->stopped = true;
    return i->stopped ? 1 : 0;
}

Result sqliteCheck(const ConnectionSpec &spec, const QString &file, const Progress &progress)
{
    if (!QFileInfo(file).isFile())
        return refused(foreignText());
    int version = 0;
    Db::FileKind kind = Db::FileKind::Unreadable;
    try {
        kind = Db::inspectSqliteFile(file, &version);
    } catch (const DbError &e) {
        return refused(damagedText(), {}, e.detail());
    }
    if (kind == Db::FileKind::Empty || kind == Db::FileKind::Foreign)
        return refused(foreignText());
    if (kind == Db::FileKind::Unreadable)
        return refused(damagedText());
    {
        LiveConnection live(spec);
        if (version > Db::schemaVersion(live.db()))
            return refused(newerText());
    }
    FileConnection in(file, true);
    if (!in.ok())
        return refused(damagedText(), {}, in.error().detail());
    QSet<QString> have;
    try {
        for (const QString &t : column(in.db(), QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'")))
            have.insert(t);
    } catch (const DbError &e) {
        return refused(damagedText(), {}, e.detail());
    }
    if (!have.contains(tablesOf(version)))
        return refused(foreignText());
    // Every page read: a file damaged anywhere is refused before anything is written.
    Interrupt interrupt{&progress};
    sqlite3 *h = handleOf(in.db());
    sqlite3_progress_handler(h, 100000, onSqliteProgress, &interrupt);
    QStringList problems;
    QString error;
    try {
        problems = column(in.db(), QStringLiteral("PRAGMA integrity_check"));
    } catch (const DbError &e) {
        error = e.detail();
    }
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    if (interrupt.stopped)
        return cancelled();
    if (!error.isEmpty())
        return refused(damagedText(), {}, error);
    if (problems != QStringList{QStringLiteral("ok")})
        return refused(damagedText(), {}, problems.mid(0, 5).join(QLatin1Char('\n')));
    return done();
}

Result sqliteRestore(const ConnectionSpec &spec, const QString &file, const Progress &progress)
{
    const Result checked = sqliteCheck(spec, file, progress);
    if (!checked.ok())
        return checked;
    FileConnection in(file, true);
    if (!in.ok())
        return failed(in.error());
    LiveConnection live(spec);
    // Into the live database in one write transaction: others read the old until it commits.
    const Result copied = copyPages(handleOf(live.db()), handleOf(in.db()), progress);
    Db::forgetKnownNames();
    return copied;
}

// ---- PostgreSQL

// A conninfo value in quotes, as libpq reads it.
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Where the tools connect: everything of the connection but the password.
QString conninfo(const ConnectionSpec &s)
{
    QStringList parts;
    auto add = [&](const QString &key, const QString &value) {
        if (!value.isEmpty())
            parts << key + QLatin1Char('=') + quoted(value);
    };
    const QString host = s.host.trimmed();
    if (host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) != 0)
        add(QStringLiteral("host"), host);
    if (s.port > 0)
        add(QStringLiteral("port"), QString::number(s.port));
    add(QStringLiteral("dbname"), s.databaseName);
    add(QStringLiteral("user"), s.userName);
    bool timeout = false;
    for (const QString &option : s.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = option.indexOf(QLatin1Char('='));
        const QString key = option.left(eq).trimmed();
        if (eq <= 0 || key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            continue;
        timeout = timeout || key == QLatin1String("connect_timeout");
        add(key, option.mid(eq + 1).trimmed());
    }
    if (!timeout)
        add(QStringLiteral("connect_timeout"), QStringLiteral("10"));
    return parts.join(QLatin1Char(' '));
}

// The tools' environment: the password (when there is one) in PGPASSWORD only, their messages
// in plain English, so that their notes of progress can be counted and their complaints told
// from them.
QProcessEnvironment toolEnvironment(const ConnectionSpec *s)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (s && !s->userName.isEmpty() && !s->password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s->password);
    if (env.contains(QStringLiteral("LC_ALL"))) {
        env.insert(QStringLiteral("LC_CTYPE"), env.value(QStringLiteral("LC_ALL")));
        env.remove(QStringLiteral("LC_ALL"));
    }
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    return env;
}

// What a tool writes on its error output: its notes of progress counted, its complaints kept
// for the user (never the rows a failed COPY quotes), the last lines when it complained of
// nothing.
class ToolLog {
public:
    explicit ToolLog(const QString &stepNote = QString()) : m_stepNote(stepNote) {}

    void feed(const QByteArray &bytes)
    {
        m_partial += bytes;
        int nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            take(QString::fromUtf8(m_partial.left(nl)));
            m_partial.remove(0, nl + 1);
        }
    }
    void finish()
    {
        if (!m_partial.isEmpty())
            take(QString::fromUtf8(m_partial));
        m_partial.clear();
    }
    int steps() const { return m_steps; }
    QString text() const { return (m_kept.isEmpty() ? m_tail : m_kept).join(QLatin1Char('\n')); }

private:
    void take(QString line)
    {
        line = line.trimmed();
        if (line.isEmpty())
            return;
        if (!m_stepNote.isEmpty() && line.contains(m_stepNote)) {
            ++m_steps;
            return;
        }
        static const QRegularExpression complaint(QStringLiteral("\\b(error|fatal|detail|hint|warning)\\s*:"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression quoting(QStringLiteral("^(\\S+:)?\\s*(CONTEXT|LINE \\d+|QUERY)\\b"));
        if (quoting.match(line).hasMatch())
            return;
        if (complaint.match(line).hasMatch()) {
            if (m_kept.size() < 12)
                m_kept << line;
            return;
        }
        m_tail << line;
        if (m_tail.size() > 4)
            m_tail.removeFirst();
    }

    QString m_stepNote;
    QByteArray m_partial;
    QStringList m_kept, m_tail;
    int m_steps = 0;
};

QString startFailure(const QString &program, const QProcess &p)
{
    return QStringLiteral("无法启动%1（PostgreSQL客户端程序）：%2").arg(program, p.errorString());
}

struct ToolRun {
    bool started = false;
    bool ok = false;
    bool cancelled = false;
    QByteArray out;
    QString text;
};

bool exitedCleanly(const QProcess &p) { return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0; }

void stop(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
    }
}

// Runs a tool to its end (or until progress says stop, when it is killed). Its output is kept
// when asked for, else thrown away; progress is told the notes of stepNote counted against total.
ToolRun runTool(const QString &program, const QStringList &args, const ConnectionSpec *spec, bool keepOutput,
                const Progress &progress, const QString &stepNote = QString(), qint64 total = 0)
{
    ToolRun r;
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(spec));
    p.setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(-1)) {
        r.text = startFailure(program, p);
        return r;
    }
    r.started = true;
    if (!tell(progress, 0, total)) {
        stop(p);
        r.cancelled = true;
        return r;
    }
    ToolLog log(stepNote);
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(100);   // reads both pipes meanwhile
        log.feed(p.readAllStandardError());
        if (keepOutput)
            r.out += p.readAllStandardOutput();
        if (p.state() != QProcess::NotRunning && !tell(progress, qMin<qint64>(log.steps(), total), total)) {
            stop(p);
            r.cancelled = true;
            return r;
        }
    }
    log.feed(p.readAllStandardError());
    log.finish();
    if (keepOutput)
        r.out += p.readAllStandardOutput();
    r.ok = exitedCleanly(p);
    r.text = log.text();
    if (!r.ok && r.text.isEmpty())
        r.text = QStringLiteral("%1: exit %2").arg(program).arg(p.exitCode());
    return r;
}

qint64 tableCount(const ConnectionSpec &spec)
{
    try {
        LiveConnection live(spec);
        return scalar(live.db(), QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                "WHERE c.relkind = 'r' AND n.nspname <> 'information_schema' "
                                                "AND n.nspname NOT LIKE 'pg\\_%'"))
            .toLongLong();
    } catch (const DbError &) {
        return 0;   // pg_dump will say what is wrong
    }
}

Result pgBackup(const ConnectionSpec &spec, const QString &target, const Progress &progress)
{
    TempBeside temp(target);
    if (!temp.ok())
        return failed(temp.error());
    const qint64 tables = tableCount(spec);
    const ToolRun dump = runTool(QStringLiteral("pg_dump"),
                                 {QStringLiteral("--format=custom"), QStringLiteral("--verbose"), QStringLiteral("--no-password"),
                                  // a table another session holds locked fails the backup instead of holding it up
                                  QStringLiteral("--lock-wait-timeout=%1").arg(g_lockTimeoutMs.load()),
                                  QStringLiteral("--file=") + temp.path(), QStringLiteral("--dbname=") + conninfo(spec)},
                                 &spec, false, progress, QStringLiteral("dumping contents of table"), tables);
    if (dump.cancelled)
        return cancelled();
    if (!dump.ok)
        return failed(dump.text);
    // The archive reads back before it takes the target's place.
    const ToolRun list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), temp.path()}, nullptr, true, progress);
    if (list.cancelled)
        return cancelled();
    if (!list.ok)
        return failed(list.text);
    QString error;
    if (!temp.renameOver(target, &error))
        return failed(error);
    return done();
}

struct Archive {
    int version = 0;
    qint64 tableData = 0;   // tables whose rows it holds
};

Result pgCheck(const ConnectionSpec &spec, const QString &file, const Progress &progress, Archive *archive)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return refused(foreignText(), QFileInfo(file).isFile() ? f.errorString() : QString());
    const bool magic = f.read(5) == "PGDMP";
    f.close();
    if (!magic)
        return refused(foreignText());

    const ToolRun list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, nullptr, true, progress);
    if (list.cancelled)
        return cancelled();
    if (!list.started)
        return failed(list.text);
    if (!list.ok)
        return refused(damagedText(), list.text);
    QSet<QString> tables;
    static const QRegularExpression tableLine(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE\\s+public\\s+(\\S+)\\s+\\S+\\s*$"));
    static const QRegularExpression dataLine(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE DATA\\s+"));
    for (const QByteArray &raw : list.out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (const auto m = tableLine.match(line); m.hasMatch())
            tables.insert(m.captured(1).toLower());
        else if (dataLine.match(line).hasMatch())
            ++archive->tableData;
    }
    if (!tables.contains(QStringLiteral("schema_version")) || !tables.contains(QStringLiteral("sys_users")))
        return refused(foreignText());

    // The schema version is a row of the archive.
    const ToolRun data = runTool(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--data-only"), QStringLiteral("--table=schema_version"), QStringLiteral("--file=-"), file},
                                 nullptr, true, progress);
    if (data.cancelled)
        return cancelled();
    if (!data.ok)
        return refused(damagedText(), data.text);
    bool inRows = false;
    for (const QByteArray &raw : data.out.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("COPY public.schema_version")) {
            inRows = true;
        } else if (inRows && line == "\\.") {
            inRows = false;
        } else if (inRows) {
            bool ok = false;
            const int v = line.toInt(&ok);
            if (ok)
                archive->version = qMax(archive->version, v);
        }
    }
    if (archive->version < 1 || !tables.contains(tablesOf(archive->version)))
        return refused(foreignText());
    LiveConnection live(spec);
    if (archive->version > Db::schemaVersion(live.db()))
        return refused(newerText());
    return done();
}

// Empties the schema public, keeping its owner and the use of it that every role has by default.
const char *const EmptySchema =
    "DO $$ "
    "DECLARE owner text := coalesce((SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = 'public'), "
    "quote_ident(current_user)); "
    "BEGIN "
    "DROP SCHEMA IF EXISTS public CASCADE; "
    "EXECUTE format('CREATE SCHEMA public AUTHORIZATION %s', owner); "
    "GRANT USAGE ON SCHEMA public TO PUBLIC; "
    "END $$";

Result pgRestore(const ConnectionSpec &spec, const QString &file, const Progress &progress)
{
    Archive archive;
    const Result checked = pgCheck(spec, file, progress, &archive);
    if (!checked.ok())
        return checked;

    // pg_restore writes the dump's SQL, psql runs it in one transaction after emptying the
    // schema. The SQL passes through here rather than through a pipe between the two: psql
    // commits when its input ends, so a pg_restore that fails half way must never end it.
    QProcess dump, load;
    dump.setProcessEnvironment(toolEnvironment(nullptr));
    dump.setStandardInputFile(QProcess::nullDevice());
    load.setProcessEnvironment(toolEnvironment(&spec));
    load.setStandardOutputFile(QProcess::nullDevice());
    dump.start(QStringLiteral("pg_restore"), {QStringLiteral("--verbose"), QStringLiteral("--file=-"), file});
    if (!dump.waitForStarted(-1))
        return failed(startFailure(QStringLiteral("pg_restore"), dump));
    load.start(QStringLiteral("psql"),
               {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--no-password"),
                QStringLiteral("--single-transaction"), QStringLiteral("--set=ON_ERROR_STOP=1"),
                QStringLiteral("--dbname=") + conninfo(spec),
                // Other sessions' locks fail the restore instead of holding it up.
                QStringLiteral("--command=SET lock_timeout = %1").arg(g_lockTimeoutMs.load()),
                QStringLiteral("--command=SET client_min_messages = warning"),
                QStringLiteral("--command=") + QLatin1String(EmptySchema), QStringLiteral("--file=-")});
    if (!load.waitForStarted(-1)) {
        stop(dump);
        return failed(startFailure(QStringLiteral("psql"), load));
    }

    ToolLog dumpLog(QStringLiteral("processing data for table")), loadLog;
    const qint64 total = archive.tableData;
    const qint64 backlog = qint64(1) << 20;
    bool stopped = false;
    auto drain = [&] {
        dumpLog.feed(dump.readAllStandardError());
        loadLog.feed(load.readAllStandardError());
    };
    for (;;) {
        if (dump.bytesAvailable() == 0 && dump.state() != QProcess::NotRunning)
            dump.waitForReadyRead(50);
        const QByteArray chunk = dump.read(256 << 10);
        if (!chunk.isEmpty() && load.state() != QProcess::NotRunning)
            load.write(chunk);
        while (load.bytesToWrite() > backlog && load.state() != QProcess::NotRunning) {
            load.waitForBytesWritten(50);
            drain();
        }
        drain();
        if (!tell(progress, qMin<qint64>(dumpLog.steps(), total), total)) {
            stopped = true;
            break;
        }
        if (load.state() == QProcess::NotRunning)
            break;   // psql gave up: it says why
        if (dump.state() == QProcess::NotRunning && dump.bytesAvailable() == 0)
            break;
    }
    const bool loadEnded = load.state() == QProcess::NotRunning;
    const bool dumpOk = !stopped && !loadEnded && exitedCleanly(dump);
    if (!dumpOk) {
        // Its input never ends: psql is ended, and the server rolls its transaction back.
        stop(load);
        stop(dump);
        drain();
        dumpLog.finish();
        loadLog.finish();
        if (stopped)
            return cancelled();
        if (loadEnded)
            return failed(loadLog.text().isEmpty() ? dumpLog.text() : loadLog.text());
        return failed(dumpLog.text().isEmpty() ? QStringLiteral("pg_restore: exit %1").arg(dump.exitCode()) : dumpLog.text());
    }
    // All the SQL is on its way: from here psql commits or rolls back on its own, no stop.
    load.closeWriteChannel();
    while (load.state() != QProcess::NotRunning) {
        load.waitForFinished(100);
        drain();
        tell(progress, total, total);
    }
    drain();
    loadLog.finish();
    if (!exitedCleanly(load))
        return failed(loadLog.text().isEmpty() ? QStringLiteral("psql: exit %1").arg(load.exitCode()) : loadLog.text());
    Db::forgetKnownNames();
    return done();
}

template <class F> Result guarded(F &&work)
{
    try {
        return work();
    } catch (const DbError &e) {
        return failed(e);
    } catch (const std::exception &e) {
        return {Status::Failed, QStringLiteral("操作没有完成（详细原因见错误日志）。"), {}, QString::fromLocal8Bit(e.what())};
    }
}

}

ConnectionSpec specOf(const QSqlDatabase &db)
{
    ConnectionSpec s;
    s.dialect = Db::dialect(db);
    if (s.dialect == Dialect::Sqlite) {
        s.sqlitePath = db.databaseName();
        return s;
    }
    s.host = db.hostName();
    s.port = db.port() > 0 ? db.port() : 0;
    s.databaseName = db.databaseName();
    s.userName = db.userName();
    s.password = db.password();
    s.options = db.connectOptions();
    return s;
}

Result backup(const ConnectionSpec &spec, const QString &target, const Progress &progress)
{
    return guarded([&] { return spec.dialect == Dialect::Sqlite ? sqliteBackup(spec, target, progress) : pgBackup(spec, target, progress); });
}

Result checkBackup(const ConnectionSpec &spec, const QString &file, const Progress &progress)
{
    return guarded([&] {
        Archive archive;
        return spec.dialect == Dialect::Sqlite ? sqliteCheck(spec, file, progress) : pgCheck(spec, file, progress, &archive);
    });
}

Result restore(const ConnectionSpec &spec, const QString &file, const Progress &progress)
{
    return guarded([&] { return spec.dialect == Dialect::Sqlite ? sqliteRestore(spec, file, progress) : pgRestore(spec, file, progress); });
}

void setLockTimeout(int ms) { g_lockTimeoutMs = qMax(0, ms); }

}
