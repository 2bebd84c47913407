// Backs a database up while another connection writes, then restores it, as 备份数据 and
// 还原数据 do (DbOperation on a thread of its own, the event loop running beside it), and reports
// for each: the time, beside the bare tool (sqlite3's .backup, pg_dump -Fc) for the same
// database; the peak memory; the longest time the event loop was held up; and for the backup
// whether the copy is sound.
//
// The writer commits whole transactions in a loop all through the backup: each inserts
// --rows rows and adds as many to a counter row, so a copy that tore one apart would hold a
// count of rows other than its counter says. The backup must hold a count that matches, pass
// integrity_check (SQLite) or restore without error (PostgreSQL), and its steps must never start
// over. The restore then puts the backup back (the writer stopped) and the counter is checked
// again in the live database.
//
//   bench_backup --sqlite FILE [--pad-mb N] | --pg CONNINFO  [--rows N] [--dir DIR] [--keep]
//
// --pad-mb grows the SQLite file first to N MB with a table of random 1 MB values (bench_padding),
// for a database of a given size without a long seed. The bench's own tables (bench_padding,
// bench_writes, bench_counter) stay in the database. The restore replaces the whole database
// (on PostgreSQL the schema public): run it on a bench database only.
#include "BenchDb.h"
#include "data/DbOperation.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
using bench::out;

struct Timed {
    qint64 ms = 0;
    qint64 longestGapMs = 0;
    double peakMb = 0;
    DbOperation::Result result;
    int steps = 0;
    int restarts = 0;   // times the work went back to an earlier point
    qint64 firstStepMs = 0;  // when the first step was told: before it, a restore checks the file
    qint64 lastStepMs = 0;   // when the last step was told: after it, a backup checks its copy
};

// Runs op on a thread of its own while a 10 ms timer ticks on this one, as the window's
// progress dialog lets the event loop run.
Timed runBeside(const std::function<DbOperation::Result(const DbOperation::Progress &)> &op)
{
    Timed t;
    std::mutex lock;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    const DbOperation::Progress progress = [&](qint64 done, qint64 total) {
        if (total <= 0)
            return true;
        std::lock_guard<std::mutex> l(lock);
        if (++t.steps == 1)
            t.firstStepMs = clock.elapsed();
        t.lastStepMs = clock.elapsed();
        if (done < last)
            ++t.restarts;
        last = done;
        return true;
    };
    bench::resetPeakMemory();
    QElapsedTimer total, sinceTick;
    QThread *thread = QThread::create([&] { t.result = op(progress); });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { t.longestGapMs = qMax(t.longestGapMs, sinceTick.restart()); });
    total.start();
    sinceTick.start();
    tick.start();
    thread->start();
    loop.exec();
    thread->wait();
    t.ms = total.elapsed();
    t.longestGapMs = qMax(t.longestGapMs, sinceTick.elapsed());
    t.peakMb = bench::peakMemoryMb();
    delete thread;
    return t;
}

// Commits whole transactions on a connection of its own until stopped.
class Writer {
public:
    Writer(const ConnectionSpec &spec, int rows) : m_spec(spec), m_rows(rows) {}
    ~Writer() { stop(); }

    void start()
    {
        m_stop = false;
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    void stop()
    {
        m_stop = true;
        if (m_thread)
            m_thread->wait();
        m_thread.reset();
    }
    int commits() const { return m_commits; }
    int failures() const { return m_failures; }
    qint64 longestMs() const { return m_longestMs; }
    qint64 medianMs()
    {
        std::sort(m_times.begin(), m_times.end());
        return m_times.empty() ? 0 : m_times[m_times.size() / 2];
    }
    void reset()
    {
        m_commits = m_failures = 0;
        m_longestMs = 0;
        m_times.clear();
    }

private:
    void run()
    {
        const QString name = QStringLiteral("bench_writer");
        {
            QSqlDatabase db = Db::open(m_spec, name, false);
            const bool pg = Db::isPostgres(db);
            while (!m_stop) {
                QElapsedTimer t;
                t.start();
                try {
                    Transaction tx(db);
                    Sql q(db);
                    for (int i = 0; i < m_rows; ++i)
                        q.exec(QStringLiteral("INSERT INTO bench_writes (payload) VALUES (:p)"),
                               {{QStringLiteral(":p"), QStringLiteral("row %1 of a whole transaction").arg(i)}});
                    q.exec(QStringLiteral("UPDATE bench_counter SET n = n + :k"), {{QStringLiteral(":k"), m_rows}});
                    tx.commit();
                    ++m_commits;
                    const qint64 ms = t.elapsed();
                    m_times.push_back(ms);
                    m_longestMs = qMax(m_longestMs, ms);
                } catch (const std::exception &e) {
                    ++m_failures;
                    if (m_failures <= 3)
                        bench::err(QStringLiteral("writer: %1").arg(QString::fromUtf8(e.what())));
                }
                QThread::msleep(pg ? 2 : 5);
            }
        }
        Db::close(name);
    }

    ConnectionSpec m_spec;
    int m_rows;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0}, m_failures{0};
    qint64 m_longestMs = 0;
    std::vector<qint64> m_times;
};

void prepareTables(QSqlDatabase db)
{
    const bool pg = Db::isPostgres(db);
    Sql::execute(pg ? QStringLiteral("CREATE TABLE IF NOT EXISTS bench_writes (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, payload text)")
                    : QStringLiteral("CREATE TABLE IF NOT EXISTS bench_writes (id INTEGER PRIMARY KEY AUTOINCREMENT, payload TEXT)"),
                 {}, db);
    Sql::execute(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_counter (n bigint NOT NULL)"), {}, db);
    Sql::execute(QStringLiteral("DELETE FROM bench_writes"), {}, db);
    Sql::execute(QStringLiteral("DELETE FROM bench_counter"), {}, db);
    Sql::execute(QStringLiteral("INSERT INTO bench_counter (n) VALUES (0)"), {}, db);
}

// Rows of bench_writes and the counter of the database on db.
std::pair<qint64, qint64> counts(QSqlDatabase db)
{
    return {Sql::scalar(QStringLiteral("SELECT count(*) FROM bench_writes"), {}, db).toLongLong(),
            Sql::scalar(QStringLiteral("SELECT n FROM bench_counter"), {}, db).toLongLong()};
}

// Grows the SQLite file to mb megabytes with random 1 MB values.
void pad(QSqlDatabase db, const QString &file, int mb)
{
    Sql::execute(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_padding (id INTEGER PRIMARY KEY, data BLOB)"), {}, db);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    int added = 0;
    while (QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size() < qint64(mb) << 20) {
        Transaction t(db);
        for (int i = 0; i < 64; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            Sql::execute(QStringLiteral("INSERT INTO bench_padding (data) VALUES (:d)"), {{QStringLiteral(":d"), bytes}}, db);
        }
        t.commit();
        added += 64;
        Sql::scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, db);
    }
    if (added)
        out(QStringLiteral("padded with %1 MB").arg(added));
}

// The bare tool's time for the same backup, run from here without a shell.
qint64 toolMs(const bench::Target &target, const ConnectionSpec &spec, const QString &into)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args;
    QString program;
    if (target.dialect == Dialect::Sqlite) {
        program = QStringLiteral("sqlite3");
        args = {target.sqliteFile, QStringLiteral(".backup '%1'").arg(into)};
    } else {
        program = QStringLiteral("pg_dump");
        if (!spec.password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), spec.password);
        args = {QStringLiteral("--format=custom"), QStringLiteral("--file=") + into, QStringLiteral("--dbname=") + target.pgConnInfo};
    }
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        bench::err(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError())));
        return -1;
    }
    const qint64 ms = t.elapsed();
    QFile::remove(into);
    return ms;
}

// The bare tools' time for the same restore: sqlite3's .restore; pg_restore piped straight into
// psql after emptying the schema.
qint64 toolRestoreMs(const bench::Target &target, const ConnectionSpec &spec, const QString &file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!spec.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), spec.password);
    QProcess dump, load;
    dump.setProcessEnvironment(env);
    load.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    if (target.dialect == Dialect::Sqlite) {
        load.start(QStringLiteral("sqlite3"), {target.sqliteFile, QStringLiteral(".restore '%1'").arg(file)});
    } else {
        dump.setStandardOutputProcess(&load);
        load.setStandardOutputFile(QProcess::nullDevice());
        dump.start(QStringLiteral("pg_restore"), {QStringLiteral("--file=-"), file});
        load.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), target.pgConnInfo,
                                            QStringLiteral("-c"), QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("-c"),
                                            QStringLiteral("CREATE SCHEMA public"), QStringLiteral("-f"), QStringLiteral("-")});
        dump.waitForFinished(-1);
    }
    if (!load.waitForFinished(-1) || load.exitCode() != 0) {
        bench::err(QStringLiteral("bare restore failed: %1").arg(QString::fromLocal8Bit(load.readAllStandardError())));
        return -1;
    }
    return t.elapsed();
}

QString mb(qint64 bytes) { return QString::number(double(bytes) / (1 << 20), 'f', 0); }

void usage()
{
    bench::err(QStringLiteral("usage: bench_backup --sqlite FILE [--pad-mb N] | --pg CONNINFO  [--rows N] [--dir DIR] [--keep]"));
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Target target;
    int padMb = 0;
    int rows = 100;
    QString dir;
    bool keep = false;
    const int rc = bench::readTimedRunArgs(
        app.arguments(), QStringLiteral("bench_backup"), target,
        [&](const QStringList &args, int &i) {
            const QString &a = args.at(i);
            if (a == QLatin1String("--pad-mb") && i + 1 < args.size())
                padMb = args.at(++i).toInt();
            else if (a == QLatin1String("--rows") && i + 1 < args.size())
                rows = qMax(1, args.at(++i).toInt());
            else if (a == QLatin1String("--dir") && i + 1 < args.size())
                dir = args.at(++i);
            else if (a == QLatin1String("--keep"))
                keep = true;
            else
                return false;
            return true;
        },
        usage);
    if (rc >= 0)
        return rc;
    try {
        const ConnectionSpec spec = bench::spec(target);
        QSqlDatabase db = Db::open(spec);
        if (padMb > 0 && target.dialect == Dialect::Sqlite)
            pad(db, target.sqliteFile, padMb);
        prepareTables(db);
        QTemporaryDir temp(dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_backup-XXXXXX")
                                         : dir + QStringLiteral("/bench_backup-XXXXXX"));
        temp.setAutoRemove(!keep);
        const QString file = temp.filePath(QStringLiteral("bench.bak"));
        const qint64 size = target.dialect == Dialect::Sqlite
                                ? QFileInfo(target.sqliteFile).size()
                                : Sql::scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong();
        out(QStringLiteral("database: %1 MB").arg(mb(size)));

        // The backup, the writer committing throughout.
        Writer writer(spec, rows);
        writer.start();
        QThread::msleep(200);
        const qint64 commitsBefore = writer.commits();
        const Timed b = runBeside([&](const DbOperation::Progress &p) { return DbOperation::backup(spec, file, p); });
        const qint64 during = writer.commits() - commitsBefore;
        QThread::msleep(200);
        writer.stop();
        if (!b.result.ok()) {
            bench::err(QStringLiteral("backup failed: %1").arg(b.result.detail));
            return 1;
        }
        const std::pair<qint64, qint64> live = counts(db);
        out(QStringLiteral("backup:  %1 ms (last step at %8 ms; a file of %2 MB, %3 MB of database a second), peak %4 MB, "
                           "event loop held up at most %5 ms, %6 steps, %7 restarts")
                .arg(b.ms)
                .arg(mb(QFileInfo(file).size()))
                .arg(double(size) / (1 << 20) / qMax<double>(0.001, b.ms / 1000.0), 0, 'f', 0)
                .arg(b.peakMb, 0, 'f', 0)
                .arg(b.longestGapMs)
                .arg(b.steps)
                .arg(b.restarts)
                .arg(b.lastStepMs));
        out(QStringLiteral("writer:  %1 transactions of %2 rows during the backup, commit median %3 ms, longest %4 ms, %5 failed")
                .arg(during)
                .arg(rows)
                .arg(writer.medianMs())
                .arg(writer.longestMs())
                .arg(writer.failures()));

        bool sound = b.restarts == 0;
        qint64 copied = -1, counter = -1;
        if (target.dialect == Dialect::Sqlite) {
            QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            copy.setDatabaseName(file);
            copy.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            copy.open();
            QElapsedTimer t;
            t.start();
            const QString check = Sql::scalar(QStringLiteral("PRAGMA integrity_check"), {}, copy).toString();
            std::tie(copied, counter) = counts(copy);
            out(QStringLiteral("copy:    integrity_check %1 (%2 ms), %3 rows written, counter %4")
                    .arg(check)
                    .arg(t.elapsed())
                    .arg(copied)
                    .arg(counter));
            sound = sound && check == QLatin1String("ok") && copied == counter;
            copy = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        }

        // The restore of that backup, nobody writing.
        const Timed r = runBeside([&](const DbOperation::Progress &p) { return DbOperation::restore(spec, file, p); });
        if (!r.result.ok()) {
            bench::err(QStringLiteral("restore failed: %1 %2").arg(r.result.message, r.result.detail));
            return 1;
        }
        db = QSqlDatabase();
        db = Db::open(spec);
        const std::pair<qint64, qint64> back = counts(db);
        out(QStringLiteral("restore: %1 ms (steps from %6 to %5 ms), peak %2 MB, event loop held up at most %3 ms, %4 steps")
                .arg(r.ms)
                .arg(r.peakMb, 0, 'f', 0)
                .arg(r.longestGapMs)
                .arg(r.steps)
                .arg(r.lastStepMs)
                .arg(r.firstStepMs));
        out(QStringLiteral("restored: %1 rows written, counter %2 (the live database had %3 / %4 at the end)")
                .arg(back.first)
                .arg(back.second)
                .arg(live.first)
                .arg(live.second));
        sound = sound && back.first == back.second && back.first < live.first && (copied < 0 || back.first == copied);
        db = QSqlDatabase();
        Db::close();
        out(QStringLiteral("bare tools: backup %1 ms, restore %2 ms")
                .arg(toolMs(target, spec, temp.filePath(QStringLiteral("tool.bak"))))
                .arg(toolRestoreMs(target, spec, file)));
        out(QStringLiteral("copy sound: %1").arg(sound ? QStringLiteral("yes") : QStringLiteral("NO")));
        return sound ? 0 : 1;
    } catch (const std::exception &e) {
        bench::err(QStringLiteral("bench_backup: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
