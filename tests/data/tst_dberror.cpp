#include "TestDb.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include <QThread>
#include <QtTest>

namespace {
// The server ends the main connection's session, as an administrator or a restart does; only
// this test's own session (the server is shared with tests running beside it).
void endSession(TestDb &db)
{
    const QVariant pid = Sql::scalar(QStringLiteral("SELECT pg_backend_pid()"));
    QSqlDatabase killer = db.openSecond(QStringLiteral("killer"));
    Sql::scalar(QStringLiteral("SELECT pg_terminate_backend(:pid)"), {{QStringLiteral(":pid"), pid}}, killer);
    for (int i = 0; i < 100 && Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :pid"),
                                           {{QStringLiteral(":pid"), pid}}, killer).toInt() > 0; ++i)
        QThread::msleep(20);
}

void createItems(int rows)
{
    Sql::execute(QStringLiteral("CREATE TABLE T_Item (ID integer PRIMARY KEY, MingCheng varchar(10))"));
    for (int i = 1; i <= rows; ++i)
        Sql::execute(QStringLiteral("INSERT INTO T_Item (ID, MingCheng) VALUES (:id, :n)"),
                     {{QStringLiteral(":id"), i}, {QStringLiteral(":n"), QStringLiteral("n%1").arg(i)}});
}

int items(const QString &where = QString())
{
    return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM T_Item") + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)).toInt();
}

DbError::Kind failureKind(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const DbError &e) {
        return e.kind();
    }
    return DbError::Kind::Statement;
}

const DbError::Kind Lost = DbError::Kind::ConnectionLost;
}

class TestDbError : public QObject {
    Q_OBJECT
private slots:
    // After the loss: the statement that met it failed and was not run again; the connection is
    // open again at once, with its settings, and every holder of it goes on: a paged list reads
    // the pages it had not read, its read-ahead worker copies the connection, a query prepared in
    // the ended session runs again, inside a transaction too.
    void sessionEndedOutsideTransaction()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        TestDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        createItems(20);
        DataSet list;
        list.setSql(QStringLiteral("SELECT ID, MingCheng FROM T_Item"));
        list.setUpdateTable(QStringLiteral("T_Item"), QStringLiteral("ID"), false);
        list.setPaging(DataSet::Paging::Always);
        list.setPageSize(3);
        list.setSortField(QStringLiteral("ID"), true, {QStringLiteral("ID")});
        list.open();
        QCOMPARE(list.valueAt(0, QStringLiteral("MingCheng")).toString(), QStringLiteral("n1"));
        Sql kept;
        kept.exec(QStringLiteral("SELECT COUNT(*) FROM T_Item WHERE ID > :id"), {{QStringLiteral(":id"), 0}});

        endSession(db);
        QCOMPARE(failureKind([] { Sql::execute(QStringLiteral("INSERT INTO T_Item (ID, MingCheng) VALUES (99, 'x')")); }), Lost);
        QVERIFY(!Db::isBroken(QString::fromLatin1(Db::MainName)));
        QCOMPARE(items(QStringLiteral("ID = 99")), 0);
        QCOMPARE(Sql::scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));

        QCOMPARE(list.valueAt(16, QStringLiteral("MingCheng")).toString(), QStringLiteral("n17"));
        {
            Transaction t;
            Sql::execute(QStringLiteral("UPDATE T_Item SET MingCheng = 'y' WHERE ID = 1"));
            kept.exec(QStringLiteral("SELECT COUNT(*) FROM T_Item WHERE ID > :id"), {{QStringLiteral(":id"), 5}});
            QVERIFY(kept.next());
            QCOMPARE(kept.value(0).toInt(), 15);
            t.commit();
        }
        QCOMPARE(items(QStringLiteral("MingCheng = 'y'")), 1);
        list.refresh();
        QStringList walked;
        {
            DataSet::SequentialRead walk(list);
            for (int r = 0; r < list.recordCount(); ++r)
                walked << list.valueAt(r, QStringLiteral("MingCheng")).toString();
        }
        QCOMPARE(walked.size(), 20);
        QCOMPARE(walked.first(), QStringLiteral("y"));
        QCOMPARE(walked.last(), QStringLiteral("n20"));
    }

    // Inside a transaction: the statement fails, nothing more runs in it, the server has rolled
    // it back, and the connection is opened again once the transaction ends.
    void sessionEndedInsideTransaction()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        TestDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        createItems(2);
        {
            Transaction t;
            Sql::execute(QStringLiteral("DELETE FROM T_Item WHERE ID = 1"));
            endSession(db);
            QCOMPARE(failureKind([] { Sql::execute(QStringLiteral("DELETE FROM T_Item WHERE ID = 2")); }), Lost);
            QVERIFY(Db::isBroken(QString::fromLatin1(Db::MainName)));
            QCOMPARE(failureKind([] { Sql::execute(QStringLiteral("SELECT 1")); }), Lost);
            QCOMPARE(failureKind([&] { t.commit(); }), Lost);
        }
        QVERIFY(!Db::isBroken(QString::fromLatin1(Db::MainName)));
        QCOMPARE(items(), 2);
    }

    // What a box says of a failed statement: never the SQL or the driver's text, which the
    // exception keeps for the log (PostgreSQL's reason for a too-long value among it).
    void userMessages_data()
    {
        TestDb::addBackends<QString>("statement", {{"too long", "INSERT INTO T_Item (ID, MingCheng) VALUES (5, :v)"},
                                                   {"duplicate key", "INSERT INTO T_Item (ID, MingCheng) VALUES (1, 'a')"},
                                                   {"no such table", "SELECT * FROM T_Nothing"},
                                                   {"NUL", "UPDATE T_Item SET MingCheng = :nul"},
                                                   {"half a pair", "UPDATE T_Item SET MingCheng = :half"},
                                                   {"row gone", "row gone"}});
    }
    void userMessages()
    {
        QFETCH(QString, statement);
        TESSALY_OPEN_DB(db);
        createItems(1);
        const bool pg = db.backend() == TestDb::Postgres;
        QString shown, logged;
        try {
            if (statement == QLatin1String("row gone")) {
                DataSet ds;
                ds.setSql(QStringLiteral("SELECT ID, MingCheng FROM T_Item"));
                ds.setUpdateTable(QStringLiteral("T_Item"), QStringLiteral("ID"), false);
                ds.open();
                Sql::execute(QStringLiteral("DELETE FROM T_Item"));
                ds.setValue(QStringLiteral("MingCheng"), QStringLiteral("b"));
                ds.post();
            }
            SqlParams params;
            const SqlParams values = {{QStringLiteral(":v"), QString(11, QLatin1Char('x'))},
                                      {QStringLiteral(":nul"), QStringLiteral("a") + QChar(0)},
                                      {QStringLiteral(":half"), QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("c")}};
            for (const SqlParam &p : values)
                if (statement.contains(p.first))
                    params.push_back(p);
            Sql::execute(statement, params);
            if (!pg && statement.contains(QLatin1String(":v")))
                return;   // SQLite keeps what its VARCHAR(10) is given: the editors hold it to 10
            QFAIL("the statement ran");
        } catch (const std::exception &e) {
            shown = DbError::userText(e);
            logged = QString::fromUtf8(e.what());
        }
        const QHash<QString, QString> texts = {
            {QStringLiteral("too long"), QStringLiteral("文字超出了字段的长度，不能保存。")},
            {QStringLiteral("duplicate key"), QStringLiteral("已有相同的记录，不能保存。")},
            {QStringLiteral("no such table"), QStringLiteral("数据库出错，操作没有完成（详细原因见错误日志）。")},
            {QStringLiteral("NUL"), QStringLiteral("文字中含有空字符（NUL），不能保存或查询，请删去后重试。")},
            {QStringLiteral("half a pair"), QStringLiteral("文字中含有无法识别的字符，不能保存或查询，请删去后重试。")},
            {QStringLiteral("row gone"), QStringLiteral("要更新的记录已不存在")}};
        QCOMPARE(shown, texts.value(QTest::currentDataTag() + qstrlen(pg ? "postgres: " : "sqlite: ")));
        QVERIFY2(logged.contains(QLatin1String("T_Item")) || logged.contains(QLatin1String("T_Nothing")), qPrintable(logged));
        if (pg && statement.contains(QLatin1String(":v")))
            QVERIFY2(logged.contains(QLatin1String("value too long")), qPrintable(logged));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT MingCheng FROM T_Item WHERE ID = 1")).toString(),
                 statement == QLatin1String("row gone") ? QString() : QStringLiteral("n1"));
    }
};

QTEST_MAIN(TestDbError)
#include "tst_dberror.moc"
