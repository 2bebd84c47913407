/*
 * Drives the connection set-up from the ini text to an open database, with a temporary directory
 * as the program's base. A test writes an ini, then either has BuildConnectionString fill a
 * ConnectionSpec and compares its fields, or calls ConnectMain and looks at the database and files
 * that result. The parsed settings also land in globals such as DBConnectionString and
 * AutoStartServiceOn, so the order is always ini first, then build or connect, then check. The
 * PostgreSQL test is skipped when no server is given.
 */
#include "TestDb.h"
#include "core/Des.h"
#include "data/ConnectionConfig.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>
#include <sys/stat.h>

class TestConnection : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Truncating lets a test call this twice, the second ini replacing the first. The file is
    // flushed and closed when f goes out of scope, so the caller can read the settings straight
    // after.
    void writeIni(const QByteArray &text)
    {
        QFile f(ConnectionConfig::configFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // QtTest runs this before each test and each data row. The base is set before the ini path is
    // asked for; the ini is then removed, so a test that writes none starts unconfigured. The
    // close covers a connection left open by a check that failed early.
    void init()
    {
        AppDirs::setBase(m_dir.path());
        QFile::remove(ConnectionConfig::configFilePath());
        Db::close();
    }

    void spec_data()
    {
        QTest::addColumn<QByteArray>("ini");   // empty: no file
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("dialect");      // -1: no connection
        QTest::addColumn<QString>("where");    // sqlite path suffix or "host|port|db|user"
        QTest::newRow("no file") << QByteArray() << true << int(Dialect::Sqlite) << "/Data/tessaly.db";
        QTest::newRow("only system section") << QByteArray("[system]\r\nAutoStartService=ON\r\n") << false << -1 << "";
        QTest::newRow("blank type") << QByteArray("[DataBaseConnect]\r\nDatabaseType=  \r\n") << false << -1 << "";
        QTest::newRow("type not a number") << QByteArray("[DataBaseConnect]\r\nDatabaseType=x\r\n") << false << -1 << "";
        // A number is enough for building to succeed, so ok is true here, yet no connection string
        // results and ConnectMain fails.
        QTest::newRow("unknown type") << QByteArray("[DataBaseConnect]\r\nDatabaseType=2\r\n") << true << -1 << "";
        QTest::newRow("sqlite path, lower-case names")
            << QByteArray("[databaseconnect]\r\ndatabasetype=0\r\ndatabasepath=/srv/reg.db\r\n") << true
            << int(Dialect::Sqlite) << "/srv/reg.db";
        // The trailing bar matters: splitting "(local)|0|reg|" gives four parts, the last an empty
        // user name. Port 0 stands for none given.
        QTest::newRow("postgres, socket") << QByteArray("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=(local)\r\nDatabaseName=reg\r\n")
                                          << true << int(Dialect::Postgres) << "(local)|0|reg|";
        QTest::newRow("postgres, host and port, user")
            << QByteArray("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=db.example:5433\r\nDatabaseName=reg\r\nUserName=meter\r\n")
            << true << int(Dialect::Postgres) << "db.example|5433|reg|meter";
    }
    void spec()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, ok);
        QFETCH(int, dialect);
        QFETCH(QString, where);
        if (!ini.isEmpty())
            writeIni(ini);
        ConnectionSpec s;
        QCOMPARE(BuildConnectionString(&s), ok);
        if (!ok)
            return;
        if (dialect < 0) {
            QVERIFY(DBConnectionString.isEmpty());
            QVERIFY(!ConnectMain());
            return;
        }
        QCOMPARE(int(s.dialect), dialect);
        if (s.dialect == Dialect::Sqlite) {
            QVERIFY2(s.sqlitePath.endsWith(where), qPrintable(s.sqlitePath));
        } else {
            const QStringList w = where.split(QLatin1Char('|'));
            QCOMPARE(s.host, w[0]);
            QCOMPARE(s.port, w[1].toInt());
            QCOMPARE(s.databaseName, w[2]);
            QCOMPARE(s.userName, w[3]);
        }
        // No row that gets this far has a [system] section, so 30 is the value without one.
        QCOMPARE(YiQiWakeDays, 30);
    }

    void passwordAndService()
    {
        const QString hex = EncryptStrToHex(QStringLiteral("s3cret"), DesKeyString());
        writeIni("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=h\r\nDatabaseName=d\r\nUserName=u\r\nPassWord="
                 + hex.toLatin1() + "\r\n[system]\r\nAutoStartService=on\r\n");
        ConnectionSpec s;
        QVERIFY(BuildConnectionString(&s));
        QCOMPARE(s.password, QStringLiteral("s3cret"));
        QVERIFY(!AutoStartServiceOn);                       // only "ON" in capitals
        QVERIFY(!DBConnectionString.contains(QLatin1String("s3cret")));

        // "ZZ" is not hexadecimal; the build still succeeds, with an empty password.
        writeIni("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=h\r\nDatabaseName=d\r\nPassWord=ZZ\r\n");
        QVERIFY(BuildConnectionString(&s));
        QVERIFY(s.password.isEmpty());                      // undecodable, and no user anyway
    }

    void firstStartCreatesDatabase()
    {
        QVERIFY(ConnectMain());
        QVERIFY(QFile::exists(ConnectionConfig::defaultSqlitePath()));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserZhangHao FROM Sys_Users WHERE UserID = 1")).toString(),
                 QStringLiteral("Admin"));
        QVERIFY(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM Privilege")).toInt() > 40);
        Db::close();
        // A configured file that does not exist is not silently replaced by an empty one.
        writeIni("[DataBaseConnect]\r\nDatabaseType=0\r\nDatabasePath=" + m_dir.filePath("missing.db").toUtf8() + "\r\n");
        // SQLite by default creates a missing file on opening, so the absence of the file is
        // checked as well as the refusal.
        QVERIFY(!ConnectMain());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing.db"))));
    }

    // The new database holds the password hashes: it and its -wal and -shm files are the owner's
    // alone, whatever the umask.
    void newDatabaseIsPrivate()
    {
        // With a mask of 0 no permission bits are taken away, so a file created as 0666 would show
        // up as such. The mask belongs to the whole process, hence the guard, which restores it
        // even when a check returns early.
        const mode_t old = ::umask(0);
        const auto back = qScopeGuard([old] { ::umask(old); });
        QVERIFY(ConnectMain());
        // Changes no value but is still a write, which brings the -wal and -shm files into being.
        // They are examined before the close, since SQLite removes them with the last connection.
        Sql::execute(QStringLiteral("UPDATE Sys_Users SET UserName = UserName"));
        const QString path = ConnectionConfig::defaultSqlitePath();
        for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            struct stat st {};
            QVERIFY2(::stat(QFile::encodeName(file).constData(), &st) == 0, qPrintable(file));
            QCOMPARE(st.st_mode & 0777, mode_t(0600));
        }
        Db::close();
    }

    // An empty file named by DatabasePath gets the schema, as an empty server database does.
    void emptyFileGetsSchema()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.db"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        writeIni("[DataBaseConnect]\r\nDatabaseType=0\r\nDatabasePath=" + path.toUtf8() + "\r\n");
        QString reason;
        QVERIFY(ConnectMain(&reason));
        QVERIFY(reason.isEmpty());
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserZhangHao FROM Sys_Users WHERE UserID = 1")).toString(),
                 QStringLiteral("Admin"));
        Db::close();
        // Opened again, it is ours: upgraded, not refused.
        QVERIFY(ConnectMain(&reason));
        Db::close();
        QFile::remove(path);
    }

    void postgresThroughIni()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        const ConnectionSpec pg = TestDb::pgSpec();
        writeIni("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=" + pg.host.toUtf8() + ":" + QByteArray::number(pg.port)
                 + "\r\nDatabaseName=" + pg.databaseName.toUtf8() + "\r\nUserName=" + pg.userName.toUtf8() + "\r\n");
        // Connect without touching the shared database's schema.
        ConnectionSpec s;
        QVERIFY(BuildConnectionString(&s));
        Db::open(s, QStringLiteral("pgcheck"), false);
        // The handle is a temporary that ends with this statement, so it no longer refers to
        // "pgcheck" when that connection is closed.
        QVERIFY(Sql::scalar(QStringLiteral("SELECT 1"), {}, QSqlDatabase::database(QStringLiteral("pgcheck"))).isValid());
        Db::close(QStringLiteral("pgcheck"));
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
