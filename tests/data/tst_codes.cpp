#include "TestDb.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Functions.h"
#include "core/Gbk.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/Sql.h"
#include "equipment/InstrumentCodes.h"
#include "core/AppDirs.h"
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {
const QChar Ideographic(0x3000);

void instrument(int key, const QVariant &code, QSqlDatabase db = Db::main())
{
    Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiBianHao, SheBeiMingCheng) VALUES (:k, :c, 'x')"),
                 {{":k", key}, {":c", code}}, db);
}

QString dailyLog(const QString &base)
{
    QFile f(base + QStringLiteral("/log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}
}

class TestCodes : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Db::setLogSink({}); }

    // The program and the database normalise a code alike: blanks of ASCII and the ideographic
    // blank trimmed at both ends, A-Z folded, every other letter left as it is.
    void normalised_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("normalised");
        const QList<std::pair<const char *, std::pair<QString, QString>>> cases = {
            {"plain", {"A-1", "a-1"}},
            {"trailing blank", {"A-1 ", "a-1"}},
            {"tab and line ends", {"\tA-1\r\n", "a-1"}},
            {"ideographic blanks", {QString(Ideographic) + "A-1" + Ideographic, "a-1"}},
            {"inner blank kept", {"A 1", "a 1"}},
            {"full-width letter kept", {QString::fromUtf8("Ａ-1"), QString::fromUtf8("Ａ-1")}},
            {"accented and Greek kept", {QString::fromUtf8("ÄΣ-1"), QString::fromUtf8("ÄΣ-1")}},
            {"dotted capital I kept", {QString::fromUtf8("İ-1"), QString::fromUtf8("İ-1")}},
            {"no-break space kept", {QString(QChar(0xA0)) + "A", QString(QChar(0xA0)) + "a"}},
            {"blanks alone", {QString(" ") + Ideographic + " ", ""}},
        };
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
            for (const auto &[name, c] : cases)
                QTest::newRow(qPrintable(QString::fromLatin1(b ? "postgres: " : "sqlite: ") + QLatin1String(name)))
                    << b << c.first << c.second;
    }
    void normalised()
    {
        QFETCH(QString, code);
        QFETCH(QString, normalised);
        TESSALY_OPEN_DB(db);
        QCOMPARE(TextRules::normaliseCode(code), normalised);
        // The expression over a stored code.
        instrument(1, code);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT ") + CodeMatch::normalisedSql(QStringLiteral("SheBeiBianHao"), Db::dialect())
                             + QStringLiteral(" FROM D_YiQiSheBei"))
                     .toString(),
                 normalised);
    }

    // A new database refuses a second instrument with the same code, however it is written; empty
    // codes may repeat.
    void uniqueInNewDatabase_data() { TestDb::addBackends(); }
    void uniqueInNewDatabase()
    {
        TESSALY_OPEN_DB(db);
        QVERIFY(CodeMatch::hasInstrumentCodeIndex());
        instrument(1, "A-1");
        for (const QString &same : {QStringLiteral("A-1"), QStringLiteral("a-1 "), QString(Ideographic) + "A-1"}) {
            try {
                instrument(2, same);
                QFAIL(qPrintable("stored: " + same));
            } catch (const DbError &e) {
                QVERIFY2(InstrumentCodes::isClash(e), qPrintable(e.message()));
            }
        }
        instrument(3, QVariant(QMetaType::fromType<QString>()));
        instrument(4, QVariant(QMetaType::fromType<QString>()));
        instrument(5, "");
        instrument(6, QString(" ") + Ideographic);
        instrument(7, QString::fromUtf8("Ａ-1"));
        QCOMPARE(Sql::scalar("SELECT COUNT(*) FROM D_YiQiSheBei").toInt(), 6);
        QVERIFY(InstrumentCodes::taken("a-1", 7));
        QVERIFY(!InstrumentCodes::taken("a-1", 1));   // the row itself
        QVERIFY(!InstrumentCodes::taken(""));
    }

    // A database that already holds clashing codes opens; the clashes go to the daily log, the
    // index stays out and the rows stay. Once they are resolved the next opening builds it.
    void upgradeWithClashes_data() { TestDb::addBackends(); }
    void upgradeWithClashes()
    {
        TESSALY_OPEN_DB(db);
        Sql::execute(QStringLiteral("DROP INDEX ux_D_YiQiSheBei_Code"));
        instrument(1, "A-1");
        instrument(2, "a-1 ");
        instrument(3, "B-2");
        instrument(4, "");
        instrument(5, "");
        Db::close();
        Db::setLogSink([](const QString &line) { WriteDailyLog(line); });   // as the start-up does
        Db::open(db.spec());
        QVERIFY(!CodeMatch::hasInstrumentCodeIndex());
        QCOMPARE(Sql::scalar("SELECT COUNT(*) FROM D_YiQiSheBei").toInt(), 5);
        const QString log = dailyLog(db.baseDir());
        QVERIFY2(log.contains(QString::fromUtf8("统一编号重复，唯一索引暂不建立：“A-1”(1)、“a-1 ”(2)")), qPrintable(log));
        QCOMPARE(log.count(QLatin1Char('\n')), 1);

        // The guard in the writing transaction stands in for the index meanwhile.
        {
            Transaction t;
            QVERIFY_THROWS_EXCEPTION(InstrumentCodes::CodeTaken, InstrumentCodes::guardInTransaction("b-2", 9));
        }
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiBianHao = 'A-2' WHERE BianHao = 2"));
        Db::close();
        Db::open(db.spec());
        QVERIFY(CodeMatch::hasInstrumentCodeIndex());
        QCOMPARE(dailyLog(db.baseDir()).count(QLatin1Char('\n')), 1);
    }

    // The real start-up on such a database file: it logs in its daily log and goes on.
    void startUpWithClashes()
    {
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        ConnectionSpec spec;
        spec.sqlitePath = dir.filePath(QStringLiteral("Data/tessaly.db"));
        {
            QSqlDatabase c = Db::open(spec, QStringLiteral("maker"));
            Sql::execute(QStringLiteral("DROP INDEX ux_D_YiQiSheBei_Code"), {}, c);
            instrument(1, "X-7", c);
            instrument(2, "x-7", c);
        }
        Db::close(QStringLiteral("maker"));
        {
            TForm_Main w;
            QVERIFY(w.startUp());
            QCOMPARE(Sql::scalar("SELECT COUNT(*) FROM D_YiQiSheBei").toInt(), 2);
        }
        Db::close();
        QVERIFY2(dailyLog(dir.path()).contains(QString::fromUtf8("“X-7”(1)、“x-7”(2)")), qPrintable(dailyLog(dir.path())));
    }

    // Two users store the same code at the same moment, each on a connection of its own: the
    // first holds its row uncommitted while the second writes. Exactly one row is stored, by the
    // index and, on an older database without it, by the guard in the writing transaction.
    void race_data()
    {
        QTest::addColumn<bool>("index");
        QTest::newRow("unique index") << true;
        QTest::newRow("guard alone") << false;
    }
    void race()
    {
        QFETCH(bool, index);
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        TestDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        if (!index)
            Sql::execute(QStringLiteral("DROP INDEX ux_D_YiQiSheBei_Code"));
        const ConnectionSpec spec = db.spec();
        QSemaphore firstWrote, secondStarted;
        QString firstError, secondError;
        auto store = [&](const QString &name, int key, const QString &code, bool first) {
            QString *error = first ? &firstError : &secondError;
            try {
                QSqlDatabase c = Db::open(spec, name, false);
                {
                    if (!first)
                        firstWrote.acquire();
                    Transaction t(c);
                    if (!first)
                        secondStarted.release();
                    if (!index)
                        InstrumentCodes::guardInTransaction(code, key, c);
                    instrument(key, code, c);
                    if (first) {
                        firstWrote.release();
                        secondStarted.acquire();
                        QThread::msleep(300);   // the second writer waits on this one meanwhile
                    }
                    t.commit();
                }
            } catch (const InstrumentCodes::CodeTaken &) {
                *error = QStringLiteral("taken");
            } catch (const DbError &e) {
                *error = InstrumentCodes::isClash(e) ? QStringLiteral("taken") : e.message();
            } catch (const std::exception &e) {
                *error = QString::fromUtf8(e.what());
            }
            Db::close(name);
        };
        QThread *a = QThread::create(store, QStringLiteral("writerA"), 1, QStringLiteral("A-1"), true);
        QThread *b = QThread::create(store, QStringLiteral("writerB"), 2, QStringLiteral("a-1 "), false);
        a->start();
        b->start();
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));
        delete a;
        delete b;
        QCOMPARE(firstError, QString());
        QCOMPARE(secondError, QStringLiteral("taken"));
        QCOMPARE(Sql::scalar("SELECT COUNT(*) FROM D_YiQiSheBei").toInt(), 1);
        QCOMPARE(Sql::scalar("SELECT SheBeiBianHao FROM D_YiQiSheBei").toString(), QStringLiteral("A-1"));
    }
};

QTEST_MAIN(TestCodes)
#include "tst_codes.moc"
