/*
 * Runs DbOperation's backup, restore and checkBackup on SQLite and PostgreSQL and checks the
 * result status, the rows, the schema version and the files on disk. A test fills tables through
 * Sql on the main connection, makes a backup under db.baseDir(), then changes rows, so that the
 * department names show which state the database is in after the restore. FileDb looks into a
 * SQLite backup without going through DbOperation. For the kill test the program starts itself
 * again with --restore-and-hang, and main() sends that child to restoreAndHang() instead of the
 * tests.
 */
#include "TestDb.h"
#include "data/DbOperation.h"
#include "data/Sql.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>

namespace {
using DbOperation::Status;

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The default argument is evaluated at each call, so it is the main connection as it stands then,
// even after a test has opened it again.
void addDepartment(const QString &name, QSqlDatabase db = Db::main())
{
    Sql::execute(QStringLiteral("INSERT INTO J_ShiYongBuMen (BuMenMingCheng) VALUES (:n)"), {{":n", name}}, db);
}

// Sorted by the database, so the comparisons do not depend on insertion order. An expected list
// must hold its names in the order that both back ends give them.
QStringList departments(QSqlDatabase db = Db::main())
{
    QStringList out;
    Sql q(db);
    q.exec(QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenMingCheng"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A table name cannot be bound as a parameter, so it is joined into the SQL text: pass literals
// only.
int count(const QString &table, QSqlDatabase db = Db::main())
{
    return Sql::scalar(QStringLiteral("SELECT count(*) FROM ") + table, {}, db).toInt();
}

// Attachments of `mb` megabytes of random bytes each, so that the database spans many steps.
void addPadding(int files, int mb, int firstId = 1)
{
    // File i gets FileID firstId + i and the name pad<i>.bin, so by default FileID 1 is pad0.bin;
    // the tests pick rows by these numbers.
    for (int i = 0; i < files; ++i) {
        // mb << 20 is bytes: 1 gives 1048576, filled as 262144 32-bit numbers. The size is a
        // multiple of 4, so no uninitialized tail is left.
        QByteArray bytes(mb << 20, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        Sql::execute(QStringLiteral("INSERT INTO JianDingRiQi_File (FileID, FileName, FileContent) VALUES (:id, :n, :c)"),
                     {{":id", firstId + i}, {":n", QStringLiteral("pad%1.bin").arg(i)}, {":c", bytes}});
    }
}

// Hidden is needed for names that begin with a dot, which QDir otherwise leaves out. The trailing
// * also catches companions of a partial file, such as x.part-wal.
QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
}

// A connection of this thread to a file as it lies, for looking into a backup.
struct FileDb {
    // The serial gives each object a connection name of its own; addDatabase() with a name already
    // in use would replace the older connection. The counter is not atomic, so create these
    // objects on one thread.
    explicit FileDb(const QString &path) : name(QStringLiteral("filedb_%1").arg(++serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // SQLite creates the file if there is none, which the "other database" case of refused()
        // uses to make its file.
        db.setDatabaseName(path);
        db.open();
    }
    // The inner block destroys the local handle before removeDatabase(), which warns and leaves
    // queries unusable if the connection is still in use. For the same reason a query on db() must
    // be declared after the FileDb, so that it is destroyed first.
    ~FileDb()
    {
        {
            QSqlDatabase d = db();
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    QString name;
    static inline int serial = 0;
};

// The first size bytes as hex, two digits to a byte, or an empty string if the file cannot be
// opened.
QString fileText(const QString &path, int size)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.read(size).toHex()) : QString();
}

// The kill test's child: restores the file into the database and stops for good half way,
// its write transaction open, once it has said so.
int restoreAndHang(const QString &database, const QString &file)
{
    ConnectionSpec spec;
    spec.sqlitePath = database;
    bool told = false;
    const DbOperation::Result r = DbOperation::restore(spec, file, [&](qint64 done, qint64 total) {
        // total > 0 is needed because 0 of 0 would already count as half. With a total of 100 the
        // hang starts at the first call with done at 50 or more.
        if (total > 0 && done * 2 >= total && !told) {
            told = true;
            std::puts("copying");
            // The parent reads stdout through a pipe, where output is buffered; without the flush
            // the word would stay in this process and the parent would wait in vain.
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
        return true;
    });
    // Reached only if the restore returns before the hang. The reason goes to stderr, which the
    // parent prints when "copying" does not come.
    std::fprintf(stderr, "restore ended: %s\n", qPrintable(r.detail));
    return 1;
}
}

class TestDbOperation : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, failed ones too, so the 500 ms that the lock case
    // sets does not reach the next test.
    void cleanup() { DbOperation::setLockTimeout(5000); }

    // The rows of the backup come back, on the live connection too; the backup is a file of
    // its own for its owner alone, and nothing is left beside it.
    void backupThenRestore_data() { TestDb::addBackends(); }
    void backupThenRestore()
    {
        TESSALY_OPEN_OWN_DB(db);
        addDepartment(S("计量室"));
        addDepartment(S("质检科"));
        const int version = Db::schemaVersion(Db::main());
        // The space and the Chinese characters in the name check that the path reaches the back
        // end's tools whole.
        const QString file = db.baseDir() + S("/备份 1.bak");
        const DbOperation::Result made = DbOperation::backup(db.spec(), file);
        QVERIFY2(made.ok(), qPrintable(made.detail));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(leftovers(db.baseDir()), QStringList());
        if (db.backend() == TestDb::Sqlite) {
            // The last four of 40 hex digits are bytes 18 and 19 of the SQLite header, the write
            // and read versions: 1 is the rollback journal, 2 is WAL.
            QCOMPARE(fileText(file, 20).right(4), QStringLiteral("0101"));   // not in WAL mode
            QVERIFY(!QFileInfo::exists(file + S("-wal")));
            FileDb copy(file);
            QCOMPARE(departments(copy.db()), QStringList({S("计量室"), S("质检科")}));
        }

        // One row deleted, one added and one changed: the restore has to bring back, remove and
        // overwrite.
        Sql::execute(S("DELETE FROM J_ShiYongBuMen WHERE BuMenMingCheng = '计量室'"));
        addDepartment(S("设备处"));
        Sql::execute(QStringLiteral("UPDATE Sys_Users SET UserName = 'changed' WHERE UserID = 1"));
        const DbOperation::Result back = DbOperation::restore(db.spec(), file);
        QVERIFY2(back.ok(), qPrintable(back.detail));
        // Read through the main connection that was open before the restore, without opening it
        // again.
        QCOMPARE(departments(), QStringList({S("计量室"), S("质检科")}));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserName FROM Sys_Users WHERE UserID = 1")).toString(), QStringLiteral("Admin"));
        QCOMPARE(Db::schemaVersion(Db::main()), version);
        // The restored database opens as the program opens it.
        Db::open(db.spec());
        QCOMPARE(departments(), QStringList({S("计量室"), S("质检科")}));
        QCOMPARE(Db::schemaVersion(Db::main()), version);
    }

    // A file that is not a whole backup of this program at a version it knows is refused, and
    // the database stays as it was.
    void refused_data()
    {
        TestDb::addBackends("file", QList<std::pair<const char *, QString>>{
                                        {"damaged", "damaged"}, {"text", "text"}, {"other database", "other"}, {"newer", "newer"}});
    }
    // Each case writes a different file to the same path and sets the message it expects; the
    // checks after the branches are shared.
    void refused()
    {
        TESSALY_OPEN_OWN_DB(db);
        QFETCH(QString, file);
        addDepartment(S("计量室"));
        const bool pg = db.backend() == TestDb::Postgres;
        const int version = Db::schemaVersion(Db::main());
        const QString path = db.baseDir() + QStringLiteral("/refused.bak");
        QString expected = S("所选文件不是本系统的备份文件，不能还原！");
        if (file == QLatin1String("damaged")) {
            expected = S("备份文件已损坏或无法读取，不能还原！");
            if (pg) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // PGDMP is the signature of pg_dump's custom format, so the file looks like a dump
                // at its start and has to be refused as damaged, not as foreign.
                f.write(QByteArray("PGDMP") + QByteArray(2000, '\x5a'));
            } else {
                QVERIFY(DbOperation::backup(db.spec(), path).ok());
                // The users' table page written over.
                int root = 0;
                {
                    // The block closes this connection before the file is written to directly.
                    FileDb copy(path);
                    QSqlQuery q(copy.db());
                    QVERIFY(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Sys_Users'")) && q.next());
                    root = q.value(0).toInt();
                }
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // SQLite numbers its pages from 1, so page 5 starts at byte 16384. The 4096 has to
                // match the page size of the backup. The cast comes before the multiplication,
                // which keeps large offsets out of int.
                QVERIFY(f.seek(qint64(root - 1) * 4096));
                f.write(QByteArray(4096, '\x5a'));
            }
        } else if (file == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a backup\n");
        } else if (file == QLatin1String("other")) {
            // Another program's SQLite database: no backup of either back end.
            FileDb other(path);
            QSqlQuery q(other.db());
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('x')")));
        } else {
            expected = S("备份文件来自较新版本的程序，不能还原！");
            if (pg) {
                // The higher version stands in the database only while the backup is made. It must
                // be deleted before the restore, or the version check at the end would find
                // version + 1.
                Sql::execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (:v)"), {{":v", version + 1}});
                QVERIFY(DbOperation::backup(db.spec(), path).ok());
                Sql::execute(QStringLiteral("DELETE FROM schema_version WHERE version = :v"), {{":v", version + 1}});
            } else {
                QVERIFY(DbOperation::backup(db.spec(), path).ok());
                FileDb copy(path);
                // In SQLite the version is kept in user_version, so the finished backup can be
                // changed directly and the live database is not touched.
                QVERIFY(QSqlQuery(copy.db()).exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1)));
            }
        }
        // Added after any backup was made: a restore that went through in spite of the refusal
        // would lose this row.
        addDepartment(S("设备处"));
        const DbOperation::Result r = DbOperation::restore(db.spec(), path);
        QCOMPARE(int(r.status), int(Status::Refused));
        QCOMPARE(r.message, expected);
        QCOMPARE(departments(), QStringList({S("计量室"), S("设备处")}));
        QCOMPARE(Db::schemaVersion(Db::main()), version);
        // checkBackup() by itself has to refuse the same file.
        QCOMPARE(int(DbOperation::checkBackup(db.spec(), path).status), int(Status::Refused));
    }

    // Whatever fails in a PostgreSQL restore leaves the database as it was: pg_restore failing
    // half way through the rows (psql's input must not end then, or it commits what came), psql
    // failing on the last statements, and a lock of another session, which fails the restore
    // within its timeout instead of holding it up.
    void failingPgRestore_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("pg_restore fails half way") << QStringLiteral("truncated");
        QTest::newRow("psql fails at the end") << QStringLiteral("grant");
        QTest::newRow("another session's lock") << QStringLiteral("lock");
    }
    void failingPgRestore()
    {
        QFETCH(QString, failure);
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        OwnDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        addDepartment(S("计量室"));
        // Repair requests come last in the dump: rows enough that a cut lands among them.
        Sql::execute(QStringLiteral("INSERT INTO T_BaoXiuJiLu (BianHao, Sequence, SheBeiMingCheng) "
                                    "SELECT g, g, md5(g::text) || md5((g + 1)::text) FROM generate_series(1, 30000) g"));
        // Roles belong to the whole PostgreSQL server, not to one database, so a random name keeps
        // runs beside each other from colliding.
        const QString role = QStringLiteral("tessaly_gone_%1").arg(QRandomGenerator::global()->generate(), 0, 16);
        if (failure == QLatin1String("grant")) {
            // The grant goes into the dump, and the role is dropped once the backup is made, so
            // the restore fails on a GRANT to a role that no longer exists.
            Sql::execute(QStringLiteral("CREATE ROLE ") + role);
            Sql::execute(QStringLiteral("GRANT SELECT ON Sys_Users TO ") + role);
        }
        const QString path = db.baseDir() + QStringLiteral("/pg.bak");
        QVERIFY(DbOperation::backup(db.spec(), path).ok());
        if (failure == QLatin1String("grant")) {
            // PostgreSQL refuses to drop a role that still holds privileges, so the REVOKE comes
            // first.
            Sql::execute(QStringLiteral("REVOKE SELECT ON Sys_Users FROM ") + role);
            Sql::execute(QStringLiteral("DROP ROLE ") + role);
        }
        if (failure == QLatin1String("truncated"))
            QVERIFY(QFile::resize(path, QFileInfo(path).size() * 6 / 10));
        // The file passes the check in all three cases, the shortened one too, so the failure must
        // come from the restore itself: Failed below, not Refused.
        QVERIFY(DbOperation::checkBackup(db.spec(), path).ok());

        // Leaves 20000 of the 30000 rows. A restore that committed all or part of the dump would
        // show in this count or in the departments.
        Sql::execute(QStringLiteral("DELETE FROM T_BaoXiuJiLu WHERE BianHao > 20000"));
        addDepartment(S("设备处"));
        QSqlDatabase holder;
        if (failure == QLatin1String("lock")) {
            DbOperation::setLockTimeout(500);
            holder = Db::open(db.spec(), QStringLiteral("holder"), false);
            QVERIFY(holder.transaction());
            // The SELECT takes a shared lock that PostgreSQL keeps until the transaction ends, and
            // replacing the table needs an exclusive one. Without the open transaction the lock
            // would be gone at once.
            QCOMPARE(count(QStringLiteral("Sys_Users"), holder), 1);   // holds its share of the table
        }
        const DbOperation::Result r = DbOperation::restore(db.spec(), path);
        // Done before the first check, because a failing QCOMPARE returns from the function and
        // would leave the lock and the connection behind. The handle is cleared before Db::close()
        // so that nothing uses the connection any more.
        if (holder.isValid()) {
            holder.rollback();
            holder = QSqlDatabase();
            Db::close(QStringLiteral("holder"));
        }
        QCOMPARE(int(r.status), int(Status::Failed));
        QVERIFY(!r.detail.isEmpty());
        if (failure == QLatin1String("lock"))
            QVERIFY2(r.detail.contains(QLatin1String("lock timeout")), qPrintable(r.detail));
        if (failure == QLatin1String("grant"))
            QVERIFY2(r.detail.contains(role), qPrintable(r.detail));
        QCOMPARE(departments(), QStringList({S("计量室"), S("设备处")}));
        QCOMPARE(count(QStringLiteral("T_BaoXiuJiLu")), 20000);
        QCOMPARE(count(QStringLiteral("Sys_Users")), 1);
    }

    // A stop asked for through the progress leaves no file (an older one of that name stays as
    // it was) and no database changed.
    void cancel_data() { TestDb::addBackends(); }
    void cancel()
    {
        TESSALY_OPEN_OWN_DB(db);
        addDepartment(S("计量室"));
        if (db.backend() == TestDb::Sqlite)
            addPadding(20, 1);   // more than one step
        const QString good = db.baseDir() + QStringLiteral("/good.bak");
        QVERIFY(DbOperation::backup(db.spec(), good).ok());
        // The whole older backup, to compare byte by byte after the cancelled one aimed at the
        // same name.
        const QByteArray before = [&] { QFile f(good); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        const DbOperation::Result stopped = DbOperation::backup(db.spec(), good, [](qint64, qint64) { return false; });
        QCOMPARE(int(stopped.status), int(Status::Cancelled));
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        QCOMPARE(leftovers(db.baseDir()), QStringList());

        addDepartment(S("设备处"));
        // Goes on until some of the work is reported done, so that the stop comes in the middle of
        // the restore and there is something to undo.
        const DbOperation::Result r = DbOperation::restore(db.spec(), good, [](qint64 done, qint64 total) {
            return !(total > 0 && done > 0);
        });
        QCOMPARE(int(r.status), int(Status::Cancelled));
        QCOMPARE(departments(), QStringList({S("计量室"), S("设备处")}));
    }

    // The copy is the database as it stood when the backup began, while another connection
    // commits between its steps: the steps never start over.
    void consistentWhileOthersWrite()
    {
        TestDb db;
        QVERIFY(db.ok());
        addPadding(24, 1);
        addDepartment(S("开始"));
        QSqlDatabase writer = db.openSecond(QStringLiteral("writer"));
        const QString file = db.baseDir() + QStringLiteral("/live.bak");
        QList<qint64> done;
        // Each progress call commits a new department and a changed file name on the second
        // connection, between two steps of the copy. The call's number is already in done, so the
        // first name is w1.
        const DbOperation::Result r = DbOperation::backup(db.spec(), file, [&](qint64 d, qint64 total) {
            done << d;
            Transaction t(writer);
            addDepartment(QStringLiteral("w%1").arg(done.size()), writer);
            Sql::execute(QStringLiteral("UPDATE JianDingRiQi_File SET FileName = 'changed' WHERE FileID = 1"), {}, writer);
            t.commit();
            return total > 0;
        });
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QVERIFY2(done.size() >= 3, "several steps");
        // A copy that started over would report a lower or equal figure.
        for (int i = 1; i < done.size(); ++i)
            QVERIFY(done[i] > done[i - 1]);
        // The live database has the first department and one for each call, 6 after 5 calls, which
        // proves that the writes were committed while the copy ran.
        QCOMPARE(departments().size(), 1 + done.size());
        FileDb copy(file);
        QCOMPARE(departments(copy.db()), QStringList({S("开始")}));
        QCOMPARE(count(QStringLiteral("JianDingRiQi_File"), copy.db()), 24);
        // The name FileID 1 had before the first progress call changed it.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT FileName FROM JianDingRiQi_File WHERE FileID = 1"), {}, copy.db()).toString(),
                 QStringLiteral("pad0.bin"));
        QCOMPARE(Sql::scalar(QStringLiteral("PRAGMA integrity_check"), {}, copy.db()).toString(), QStringLiteral("ok"));
    }

    // A restore killed half way, its write transaction open and partly written to the log,
    // leaves the old database whole; the next restore goes through.
    void killDuringSqliteRestore()
    {
        TestDb db;
        QVERIFY(db.ok());
        addPadding(12, 1);
        addDepartment(S("备份中"));
        const QString file = db.baseDir() + QStringLiteral("/big.bak");
        QVERIFY(DbOperation::backup(db.spec(), file).ok());
        // After the backup the database is given 6 files and another department name, against 12
        // and the old name in the file, so the two states cannot be mistaken for each other.
        Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileID > 6"));
        Sql::execute(S("UPDATE J_ShiYongBuMen SET BuMenMingCheng = '现在'"));
        const QString wal = db.spec().sqlitePath + QStringLiteral("-wal");
        // The statements above may already have written to the log, so only its growth from here
        // counts as the child's work.
        const qint64 walBefore = QFileInfo(wal).size();

        QProcess child;
        // Three arguments and the program name make the argc of 4 that main() looks for.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--restore-and-hang"), db.spec().sqlitePath, file});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("copying"));
        // The child stops at half of a copy that holds 12 MB of attachments, so more than 1 MiB of
        // uncommitted pages has to be in the log. Without this the kill might hit a restore that
        // had written nothing.
        QVERIFY2(QFileInfo(wal).size() > walBefore + (1 << 20), "the copy was being written");
        child.kill();   // SIGKILL
        QVERIFY(child.waitForFinished());

        {
            // A fresh connection reads the log after the kill; SQLite passes over frames with no
            // commit behind them. The main connection, open the whole time, is checked after it.
            QSqlDatabase after = db.openSecond(QStringLiteral("after"));
            QCOMPARE(Sql::scalar(QStringLiteral("PRAGMA integrity_check"), {}, after).toString(), QStringLiteral("ok"));
            QCOMPARE(departments(after), QStringList({S("现在")}));
            QCOMPARE(count(QStringLiteral("JianDingRiQi_File"), after), 6);
        }
        QCOMPARE(departments(), QStringList({S("现在")}));
        const DbOperation::Result r = DbOperation::restore(db.spec(), file);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QCOMPARE(departments(), QStringList({S("备份中")}));
        QCOMPARE(count(QStringLiteral("JianDingRiQi_File")), 12);
    }
};

// The child's arguments are looked at before QTest::qExec(), which would reject the unknown
// option. Both ways need a QCoreApplication of their own.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--restore-and-hang") == 0) {
        QCoreApplication app(argc, argv);
        return restoreAndHang(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestDbOperation t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dboperation.moc"
