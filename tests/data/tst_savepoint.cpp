#include "TestDb.h"
#include "data/Savepoint.h"
#include "data/Sql.h"
#include <QtTest>

namespace {
void add(int id)
{
    Sql::execute(QStringLiteral("INSERT INTO T_Sp (ID) VALUES (:id)"), {{QStringLiteral(":id"), id}});
}

QList<int> ids()
{
    QList<int> out;
    Sql q;
    q.exec(QStringLiteral("SELECT ID FROM T_Sp ORDER BY ID"));
    while (q.next())
        out << q.value(0).toInt();
    return out;
}
}

class TestSavepoint : public QObject {
    Q_OBJECT
private slots:
    // A released savepoint commits with its transaction; one left without release() takes back
    // only what it covered, a failed statement included, and the transaction goes on (on
    // PostgreSQL too, where the error had put it in a failed state).
    void rowsInTransaction_data() { TestDb::addBackends(); }
    void rowsInTransaction()
    {
        TESSALY_OPEN_DB(db);
        Sql::execute(QStringLiteral("CREATE TABLE T_Sp (ID integer PRIMARY KEY)"));
        {
            Transaction t;
            add(1);
            {
                Savepoint sp;
                add(2);
                sp.release();
            }
            {
                Savepoint sp;
                add(3);
            }
            try {
                Savepoint sp;
                add(4);
                add(4);
                sp.release();
                QFAIL("a second key 4 was stored");
            } catch (const DbError &e) {
                QVERIFY(e.isUniqueViolation());
            }
            {
                Savepoint outer;
                add(5);
                {
                    Savepoint inner;
                    add(6);
                }
                outer.release();
            }
            add(7);
            t.commit();
        }
        QCOMPARE(ids(), QList<int>({1, 2, 5, 7}));

        {   // released, but its transaction rolls back
            Transaction t;
            Savepoint sp;
            add(8);
            sp.release();
        }
        QCOMPARE(ids(), QList<int>({1, 2, 5, 7}));
        {   // a savepoint that could not be rolled back to spoils its transaction
            Transaction t;
            add(9);
            spoilTransaction(db.db());
            QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
        }
        QCOMPARE(ids(), QList<int>({1, 2, 5, 7}));
        {
            Transaction t;
            add(10);
            t.commit();
        }
        QCOMPARE(ids(), QList<int>({1, 2, 5, 7, 10}));
        QCOMPARE(TransactionDepth(db.db()), 0);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Savepoint());
    }
};

QTEST_GUILESS_MAIN(TestSavepoint)
#include "tst_savepoint.moc"
