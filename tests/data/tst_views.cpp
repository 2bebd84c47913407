/*
 * Checks one date rule in two places: the C++ functions and the columns of v_YiQiSheBei. Each data
 * row gives a last date, a number of months and the two dates expected from them. The test first
 * asks the C++ functions, then stores an instrument with its records and reads the view, so a
 * failure shows which side departs. A second test covers an instrument without cycles.
 */
#include "TestDb.h"
#include "core/DateRules.h"
#include "data/Sql.h"
#include <QtTest>

// The next-due dates of the instrument views agree with the C++ rule on both back ends.
class TestViews : public QObject {
    Q_OBJECT
private slots:
    void nextDates_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("stored");   // calibration: plus n months less one day
        QTest::addColumn<QDate>("plain");    // interim check and maintenance: plus n months
        struct C { const char *last; int n; const char *stored; const char *plain; };
        // The month is added first and cut to the month's length, and only then is the day taken
        // off: 2024-01-31 plus 1 month is 2024-02-29, less a day 2024-02-28. Taking the day off
        // first would give 2024-02-29.
        const C cases[] = {
            {"2023-05-15", 12, "2024-05-14", "2024-05-15"}, {"2023-05-01", 12, "2024-04-30", "2024-05-01"},
            {"2023-06-01", 7, "2023-12-31", "2024-01-01"},  {"2023-12-01", 1, "2023-12-31", "2024-01-01"},
            {"2023-01-01", 14, "2024-02-29", "2024-03-01"}, {"2022-01-01", 14, "2023-02-28", "2023-03-01"},
            {"2023-01-31", 1, "2023-02-27", "2023-02-28"},  {"2024-01-31", 1, "2024-02-28", "2024-02-29"},
            {"2024-01-30", 1, "2024-02-28", "2024-02-29"},  {"2023-03-31", 1, "2023-04-29", "2023-04-30"},
            {"2023-07-20", 0, "2023-07-19", "2023-07-20"},  {"2024-02-29", 12, "2025-02-27", "2025-02-28"},
            {"2023-08-31", 6, "2024-02-28", "2024-02-29"},  {"2023-10-31", 25, "2025-11-29", "2025-11-30"},
        };
        // The 14 cases run on both back ends, 28 rows in all; b serves as the backend number and
        // picks the label.
        for (int b = 0; b < 2; ++b)
            for (const C &c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2 + %3").arg(b ? "postgres" : "sqlite", c.last).arg(c.n)))
                    << b << QDate::fromString(c.last, Qt::ISODate) << c.n << QDate::fromString(c.stored, Qt::ISODate)
                    << QDate::fromString(c.plain, Qt::ISODate);
    }
    void nextDates()
    {
        QFETCH(QDate, last);
        QFETCH(int, months);
        QFETCH(QDate, stored);
        QFETCH(QDate, plain);
        TESSALY_OPEN_DB(db);
        QCOMPARE(ComputeNextCalibrationDate(last, months), stored);
        QCOMPARE(DateRules::nextDueDate(last, months), plain);

        // All three cycles get the same months, so a single view row shows the calibration rule
        // next to the two plain ones.
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiMingCheng, JianDingZhouQi, HeChaZhouQi, BaoYangZhouQi) "
                                    "VALUES (1, 'a', :n, :n2, :n3)"),
                     {{":n", months}, {":n2", months}, {":n3", months}});
        // An older record with a higher date but a lower key does not count: the latest is the highest key.
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi) VALUES (1, 1, :d)"), {{":d", last.addYears(5)}});
        // For 2023-05-15 and 12 months, key 1 holds 2028-05-15 and key 2 holds 2023-05-15; the
        // view must answer 2024-05-14, not a date in 2029.
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi) VALUES (2, 1, :d)"), {{":d", last}});
        Sql::execute(QStringLiteral("INSERT INTO C_HeChaJiLu (SBBH, HeChaRiQi) VALUES (1, :d)"), {{":d", last}});
        Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (SBBH, BaoYangRiQi) VALUES (1, :d)"), {{":d", last}});
        Sql q;
        q.exec(QStringLiteral("SELECT XiaCiJianDingRiQi, XiaCiHeChaRiQi, XiaCiBaoYangRiQi FROM v_YiQiSheBei WHERE BianHao = 1"));
        QVERIFY(q.next());
        QCOMPARE(sqlDateTime(q.value(0)), QDateTime(stored, QTime(0, 0)));
        QCOMPARE(sqlDateTime(q.value(1)), QDateTime(plain, QTime(0, 0)));
        QCOMPARE(sqlDateTime(q.value(2)), QDateTime(plain, QTime(0, 0)));
        // Two calibration records must not turn the instrument into two rows.
        QVERIFY(!q.next());
    }

    void noRecordsNoDates_data() { TestDb::addBackends(); }
    void noRecordsNoDates()
    {
        TESSALY_OPEN_DB(db);
        // The cycles are left out, which differs from a cycle of 0: the 0 months case above still
        // expects dates.
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiMingCheng) VALUES (1, 'a')"));
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (SBBH, JianDingRiQi) VALUES (1, :d)"), {{":d", QDate(2024, 1, 1)}});
        Sql q;
        q.exec(QStringLiteral("SELECT XiaCiJianDingRiQi, XiaCiHeChaRiQi FROM v_YiQiSheBei WHERE BianHao = 1"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull());   // no cycle
        QVERIFY(q.value(1).isNull());   // no interim check
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
