#include "data/Db.h"
#include "data/Sql.h"
#include "data/WalCheckpointer.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The rows of T in the database file alone, without its write-ahead log: what was checkpointed.
int rowsInFile(const QString &path, const QString &copy)
{
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return -1;
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(copy);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM T")) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    QFile::remove(copy + QStringLiteral("-wal"));
    QFile::remove(copy + QStringLiteral("-shm"));
    return n;
}
}

class TestWalCheckpoint : public QObject {
    Q_OBJECT
private slots:
    // Commits of the main connection leave checkpoints to the background, which does them
    // soon; closing stops it and leaves the file whole, without its log.
    void background()
    {
        QTemporaryDir dir;
        ConnectionSpec spec;
        spec.sqlitePath = dir.filePath("w.db");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(spec.sqlitePath);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE T (a INTEGER)"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("make"));

        Db::open(spec, QString::fromLatin1(Db::MainName), false);
        QVERIFY(WalCheckpointer::isRunning());
        QCOMPARE(Sql::scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(), 0);
        for (int i = 0; i < 50; ++i)
            Sql::execute(QStringLiteral("INSERT INTO T (a) VALUES (:a)"), {{QStringLiteral(":a"), i}});
        QTRY_COMPARE_WITH_TIMEOUT(rowsInFile(spec.sqlitePath, dir.filePath("copy.db")), 50, 5000);

        Sql::execute(QStringLiteral("INSERT INTO T (a) VALUES (50)"));
        Db::close();
        QVERIFY(!WalCheckpointer::isRunning());
        QVERIFY(!QFile::exists(spec.sqlitePath + QStringLiteral("-wal")));
        QCOMPARE(rowsInFile(spec.sqlitePath, dir.filePath("copy.db")), 51);
    }

    // Only the main connection has one; another connection keeps SQLite's own checkpoints.
    void otherConnections()
    {
        QTemporaryDir dir;
        ConnectionSpec spec;
        spec.sqlitePath = dir.filePath("o.db");
        QSqlDatabase db = Db::open(spec, QStringLiteral("worker"), true);
        QVERIFY(!WalCheckpointer::isRunning());
        QVERIFY(Sql::scalar(QStringLiteral("PRAGMA wal_autocheckpoint"), {}, db).toInt() > 0);
        db = QSqlDatabase();
        Db::close(QStringLiteral("worker"));
    }
};

QTEST_MAIN(TestWalCheckpoint)
#include "tst_walcheckpoint.moc"
