/*
 * Checks how new keys and document numbers are chosen: the next free ID, the instrument key that
 * also looks at other tables, and the monthly number of a document. The tests store rows through
 * Sql and compare the next number with one worked out by hand, and they check that names which do
 * not belong to the schema are refused with std::invalid_argument. One test lets two threads
 * insert at the same time through KeyNumbering. The last one covers the copying of a DataSet row
 * into a RecordBuffer.
 */
#include "TestDb.h"
#include "app/DM_Frm.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"
#include "data/RecordBuffer.h"
#include "data/Sql.h"
#include <QThread>
#include <QtTest>

class TestKeyNumbering : public QObject {
    Q_OBJECT
    static void addInstrument(int id)
    {
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiMingCheng) VALUES (:id, 'x')"), {{":id", id}});
    }

private slots:
    void nextId_data() { TestDb::addBackends(); }
    void nextId()
    {
        TESSALY_OPEN_DB(db);
        QCOMPARE(NextId("BianHao", "D_YiQiSheBei"), 1);
        addInstrument(41);
        addInstrument(7);
        // Highest key plus one: neither the last inserted plus one (8) nor the row count plus one
        // (3).
        QCOMPARE(NextId("BianHao", "D_YiQiSheBei"), 42);
        // Within a condition: the rows of one instrument.
        Sql::execute(QStringLiteral("INSERT INTO C_FuJian (SBBH, XuHao) VALUES (41, 3)"));
        // Only rows with SBBH 41 count, so 3 gives 4; instrument 7 has none and starts at 1.
        QCOMPARE(NextId("XuHao", "C_FuJian", "SBBH", 41), 4);
        QCOMPARE(NextId("XuHao", "C_FuJian", "SBBH", 7), 1);
        // Names are checked against the schema, never pasted in from elsewhere.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextId("BianHao", "D_YiQiSheBei; DROP TABLE x"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextId("BianHao) FROM Sys_Users --", "D_YiQiSheBei"));
        // Column and table are valid here, so the refusal can only come from the name of the
        // condition column.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextId("XuHao", "C_FuJian", "1=1 OR SBBH", 7));
    }

    void instrumentKeyAboveHistory_data() { TestDb::addBackends(); }
    void instrumentKeyAboveHistory()
    {
        TESSALY_OPEN_DB(db);
        QCOMPARE(KeyNumbering::nextInstrumentId(), 1);
        // The register's own highest key stays 5 throughout, so the plain rule would give 6 each
        // time. The 9 and the 12 stand only in the other two tables, under different column names.
        addInstrument(5);
        // A deleted instrument 9 still stands on a registration line, 12 on a repair request.
        Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (SheBeiBianHao) VALUES (9)"));
        QCOMPARE(KeyNumbering::nextInstrumentId(), 10);
        Sql::execute(QStringLiteral("INSERT INTO T_BaoXiuJiLu (BianHao, SheBeiID) VALUES (1, 12)"));
        QCOMPARE(KeyNumbering::nextInstrumentId(), 13);
    }

    // Two writers on their own connections never get one key, by the plain rule or the
    // instrument rule the register uses.
    void race_data()
    {
        TestDb::addBackends<bool>("instrumentRule", {{"highest key", false}, {"instrument key", true}});
    }
    void race()
    {
        QFETCH(bool, instrumentRule);
        TESSALY_OPEN_DB(db);
        // Copied before the threads start. A Qt SQL connection may be used only in the thread that
        // made it, so each writer opens its own from this.
        const ConnectionSpec spec = db.spec();
        constexpr int perWriter = 40;
        QStringList errors;
        QMutex errLock;
        // An exception must not leave a thread's function, as that would end the whole program; it
        // is caught and its text kept for the main thread.
        auto writer = [&](const QString &name) {
            try {
                QSqlDatabase c = Db::open(spec, name, false);
                auto insert = [&](int id) {
                    Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiMingCheng) VALUES (:id, :n)"),
                                 {{":id", id}, {":n", name}}, c);
                };
                for (int i = 0; i < perWriter; ++i) {
                    // Both ways choose the number and insert the row on the writer's own
                    // connection c. Passing c matters: the default would be the main connection,
                    // which belongs to another thread.
                    if (instrumentRule)
                        KeyNumbering::insertWithNumber("D_YiQiSheBei", [&] { return KeyNumbering::nextInstrumentId(c); }, insert, c);
                    else
                        KeyNumbering::insertWithNextId("BianHao", "D_YiQiSheBei", insert, {}, {}, c);
                }
            } catch (const std::exception &e) {
                // Both writers may append at once. The main thread reads the list without the
                // lock, but only after both have finished.
                QMutexLocker l(&errLock);
                errors << QString::fromUtf8(e.what());
            }
            // Outside the try block, so it also runs after a failure, and the handle c is already
            // destroyed by then.
            Db::close(name);
        };
        QThread *a = QThread::create(writer, QStringLiteral("writerA"));
        QThread *b = QThread::create(writer, QStringLiteral("writerB"));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        delete a;
        delete b;
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // 80 different keys with a highest of 80, counted from 1, mean that the keys are exactly 1
        // to 80: none given twice, none skipped and no insert lost.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(DISTINCT BianHao) FROM D_YiQiSheBei")).toInt(), 2 * perWriter);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT MAX(BianHao) FROM D_YiQiSheBei")).toInt(), 2 * perWriter);
    }

    void documentNumber_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QStringList>("stored");   // "yyyy-MM-dd|number", in ordering-key order
        QTest::addColumn<QString>("expected");
        const QStringList backends = {"sqlite", "postgres"};
        for (int b = 0; b < 2; ++b) {
            // Returns a pointer because a lambda with a deduced type would return the row by
            // value, and QTestData cannot be copied.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(backends[b] + ": " + name)); };
            *row("empty month") << b << QStringList{} << "2024-03-001";
            *row("previous month ended at 057") << b << QStringList{"2024-02-28|2024-02-057"} << "2024-03-001";
            *row("after 099") << b << QStringList{"2024-03-02|2024-03-099"} << "2024-03-100";
            *row("after 100") << b << QStringList{"2024-03-02|2024-03-100"} << "2024-03-101";
            *row("latest by order, not highest") << b << QStringList{"2024-03-01|2024-03-050", "2024-03-02|2024-03-007"}
                                                  << "2024-03-008";
            *row("letters restart, skipping taken") << b << QStringList{"2024-03-01|2024-03-001", "2024-03-02|2024-03-ABC"}
                                                     << "2024-03-002";
            *row("never repeats a stored number") << b << QStringList{"2024-03-01|2024-03-005", "2024-03-02|2024-03-004"}
                                                   << "2024-03-006";
            *row("a minus sign is not a count") << b << QStringList{"2024-03-02|2024-03--12"} << "2024-03-001";
            *row("last day of month, late") << b << QStringList{"2024-03-31 23:59:59|2024-03-010"} << "2024-03-011";
            *row("next month at midnight") << b << QStringList{"2024-04-01|2024-04-010"} << "2024-03-001";
        }
    }
    // The count goes on from the row with the highest ordering key in the month, and numbers
    // already stored are skipped. With 005 and then 004 stored, 004 leads to 005, which is taken,
    // so the result is 006. ABC is no count, so it starts at 001, finds that taken and gives 002.
    void documentNumber()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TESSALY_OPEN_DB(db);
        for (const QString &s : stored) {
            const QStringList p = s.split('|');
            // A text longer than the 10 characters of a date carries a time as well.
            QDateTime when = QDateTime::fromString(p[0], p[0].size() > 10 ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd");
            // No ChuRuKuDengJiID is given, so the database numbers the rows in the order of the
            // list; that order decides which one is the latest.
            Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi) VALUES (:n, :d)"),
                         {{":n", p[1]}, {":d", when}});
        }
        // The fixed date makes March 2024 the month in every row: 31 March 23:59:59 still belongs
        // to it, 1 April 00:00 does not.
        const TDanJuBianHaoPara para{QString(), "DengJiNum", "ChuRuKuDengJiID", "D_ChuRuKuDengJi", "DengJiRiQi",
                                     QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
        QCOMPARE(NextDanJuBianHao(para), expected);
    }

    // Every name of a document-number request must be a column or table of the schema.
    void documentNumberNamesChecked_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QStringList>("names");   // number, order, table, date
        const QStringList backends = {"sqlite", "postgres"};
        for (int b = 0; b < 2; ++b) {
            // Each row spoils one name and leaves the other three valid, so each check is tested
            // alone. In the last row the name is well formed, but not a column of the table asked
            // for.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(backends[b] + ": " + name)); };
            *row("number column") << b << QStringList{"DengJiNum FROM Sys_Users --", "ChuRuKuDengJiID", "D_ChuRuKuDengJi", "DengJiRiQi"};
            *row("order column") << b << QStringList{"DengJiNum", "1; DROP TABLE D_ChuRuKuDengJi", "D_ChuRuKuDengJi", "DengJiRiQi"};
            *row("table") << b << QStringList{"DengJiNum", "ChuRuKuDengJiID", "D_ChuRuKuDengJi x", "DengJiRiQi"};
            *row("date column") << b << QStringList{"DengJiNum", "ChuRuKuDengJiID", "D_ChuRuKuDengJi", "DengJiRiQi OR 1=1"};
            *row("column of another table") << b << QStringList{"UserPass", "ChuRuKuDengJiID", "D_ChuRuKuDengJi", "DengJiRiQi"};
        }
    }
    void documentNumberNamesChecked()
    {
        QFETCH(QStringList, names);
        TESSALY_OPEN_DB(db);
        const TDanJuBianHaoPara para{QString(), names[0], names[1], names[2], names[3], QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
        // The exception type matters: an error from the database would mean that the name had
        // reached the SQL, and would fail the test.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NextDanJuBianHao(para));
    }

    void copyRowToBuffer()
    {
        TestDb db;
        QVERIFY(db.ok());
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiMingCheng, JianDingZhouQi) VALUES (3, '压力表', 12)"));
        DataSet ds;
        ds.setSql(QStringLiteral("SELECT BianHao, SheBeiMingCheng, JianDingZhouQi FROM D_YiQiSheBei"));
        ds.open();
        RecordBuffer buf;
        // The buffer's fields decide what is copied: BianHao is in the row but not in the buffer,
        // and is passed over.
        buf.addField(QStringLiteral("SheBeiMingCheng"), FieldType::String, 255);
        buf.addField(QStringLiteral("JianDingZhouQi"), FieldType::Int);
        buf.edit();
        TDM_Form::CopyRowToMemTable(ds, buf);
        QCOMPARE(buf.value(QStringLiteral("SheBeiMingCheng")).toString(), QStringLiteral("压力表"));
        QCOMPARE(buf.value(QStringLiteral("JianDingZhouQi")).toInt(), 12);
        // The other way round is an error: a buffer field without a column in the DataSet throws
        // instead of staying empty.
        buf.addField(QStringLiteral("Missing"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, TDM_Form::CopyRowToMemTable(ds, buf));
    }
};

QTEST_MAIN(TestKeyNumbering)
#include "tst_keynumbering.moc"
