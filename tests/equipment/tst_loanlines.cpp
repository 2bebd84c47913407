#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/Sys_Functions.h"
#include "core/Gbk.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/OpenLineIndex.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "equipment/LoanLines.h"
#include "core/AppDirs.h"
#include <QDir>
#include <QFile>
#include <QtTest>
#include <thread>

namespace {
const QDateTime Day1(QDate(2025, 3, 14), QTime(0, 0));
const QDateTime Day2(QDate(2025, 3, 15), QTime(0, 0));

void registration(int id)
{
    Sql::execute("INSERT INTO D_ChuRuKuDengJi (ChuRuKuDengJiID, DengJiNum, DengJiRiQi) VALUES (:i, :n, :d)",
                 {{":i", id}, {":n", QString("2025-03-%1").arg(id, 3, 10, QChar('0'))}, {":d", Day1}});
}

// A line as it was stored before the rule: any state, any key.
void rawLine(const QVariant &instrument, int state, const QVariant &returned = QVariant())
{
    Sql::execute("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, GuiHuanRiQi, YiQiZhuangTai) "
                 "VALUES (1, :i, :l, :g, :s)",
                 {{":i", instrument.isNull() ? QVariant(QMetaType::fromType<int>()) : instrument},
                  {":l", Day1},
                  {":g", returned.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : returned},
                  {":s", state}});
}

LoanLines::Line line(int instrument, const QVariant &returned = QVariant())
{
    LoanLines::Line l;
    l.registration = 1;
    l.instrument = instrument;
    l.takeOut = Day1;
    l.returned = returned;
    return l;
}

QList<int> listed(DataSet *ds)
{
    QList<int> out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, "BianHao").toInt();
    return out;
}

QString logText()
{
    QFile f(QDir(AppDirs::base()).filePath("log/TessalyLog" + QDate::currentDate().toString("yyyyMMdd") + ".txt"));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}

void setVersion(int v)
{
    if (Db::isPostgres())
        Sql::execute(QString("UPDATE schema_version SET version = %1").arg(v));
    else
        Sql::execute(QString("PRAGMA user_version = %1").arg(v));
}

// Instruments 1..4: 1 out, 2 returned, 3 on a line without a key beside it, 4 never used.
void fourInstruments()
{
    SetCurrentZhangHao("Admin");
    category(1, 0, "电学");
    instrument(1, 1, "A-001", "万用表");
    instrument(2, 1, "A-002", "示波器");
    instrument(3, 1, "B_100%", "电桥");
    instrument(4, 1, "b-200", "电桥");
    registration(1);
    rawLine(1, 0);
    rawLine(2, 1, Day2);
    rawLine(QVariant(), 0);
}
}

class TestLoanLines : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        SetCurrentZhangHao(QString());
        Db::setLogSink({});
    }

    // The state and the checks of a line, with their messages.
    void rule_data()
    {
        QTest::addColumn<QVariant>("instrument");
        QTest::addColumn<QVariant>("takeOut");
        QTest::addColumn<QVariant>("returned");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        const QVariant none;
        QTest::newRow("out") << QVariant(1) << QVariant(Day1) << none << 0 << QString();
        QTest::newRow("returned same day") << QVariant(1) << QVariant(Day2) << QVariant(Day2.addSecs(-3600 * 0)) << 1 << QString();
        QTest::newRow("returned later") << QVariant(1) << QVariant(Day1) << QVariant(Day2) << 1 << QString();
        QTest::newRow("return a day early") << QVariant(1) << QVariant(Day2) << QVariant(Day1) << 1 << S("返还时间不能小于领用时间！");
        QTest::newRow("no take-out") << QVariant(1) << none << none << -1 << S("请选择领用时间！");
        QTest::newRow("no take-out, returned") << QVariant(1) << none << QVariant(Day1) << -1 << S("请选择领用时间！");
        QTest::newRow("no instrument") << none << QVariant(Day1) << none << 0 << S("请选择设备编号！");
    }
    void rule()
    {
        QFETCH(QVariant, instrument);
        QFETCH(QVariant, takeOut);
        QFETCH(QVariant, returned);
        QFETCH(int, state);
        QFETCH(QString, message);
        QCOMPARE(LoanLines::stateOf(takeOut, returned), state);
        QCOMPARE(LoanLines::message(LoanLines::check(instrument, takeOut, returned)), message);
    }

    // Who is in store: neither chooser lists an instrument out, both list the returned one, and a
    // line without an instrument key hides nothing.
    void inStoreSet_data() { TestDb::addBackends(); }
    void inStoreSet()
    {
        TESSALY_OPEN_DB(db);
        fourInstruments();
        TChoose_YiQiSheBei_Form one;
        QCOMPARE(listed(one.DSet_Choose()), QList<int>({2, 3, 4}));
        TChoose_YiQiSheBei_CheckBox_Form many;
        QCOMPARE(listed(many.DSet_Choose()), QList<int>({2, 3, 4}));
        QVERIFY(!one.DSet_Choose()->hasField("Picture"));
        QVERIFY(LoanLines::isOut(1));
        QVERIFY(!LoanLines::isOut(2));
    }

    // Typing waits for a pause, ignores letter case and takes % and _ as themselves.
    void search_data()
    {
        TestDb::addBackends<QString>("typed", {{"case", "B-2"}, {"percent", "0%"}, {"underscore", "B_"}, {"name", "电桥"}});
    }
    void search()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, typed);
        fourInstruments();
        static const QHash<QString, QList<int>> expected = {
            {"B-2", {4}}, {"0%", {3}}, {"B_", {3}}, {S("电桥"), {3, 4}}};
        TChoose_YiQiSheBei_Form chooser;
        QLineEdit *box = child<QLineEdit>(&chooser, "RzEd_DingWei");
        if (typed.toLatin1() == typed.toUtf8())
            QTest::keyClicks(box, typed);
        else
            type(box, typed);   // through the input method
        QCOMPARE(chooser.shownSearch(), QString());   // not yet: the pause
        QTRY_COMPARE(chooser.shownSearch(), typed);
        QCOMPARE(listed(chooser.DSet_Choose()), expected.value(typed));
    }

    // The single chooser returns the current row's key; cancelling returns 0.
    void chooseOne_data() { TestDb::addBackends(); }
    void chooseOne()
    {
        TESSALY_OPEN_DB(db);
        fourInstruments();
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) {
            auto *grid = child<DataGrid>(d, "DBG_Choose");
            selectRow(grid, 1);
            click(d, "RzBitB_Choose");
            return d->result();
        });
        QCOMPARE(ChooseEquipment(), 3);
        prompt.dialog([](QDialog *d) {
            click(d, "RzBitB_Cancel");
            return d->result();
        });
        QCOMPARE(ChooseEquipment(), 0);
    }

    // Ticks stay in their dialog: a second chooser sees none of them, the stored column is not
    // written, and the result holds the ticked rows of the list shown, in its order.
    void chooseMany_data() { TestDb::addBackends(); }
    void chooseMany()
    {
        TESSALY_OPEN_DB(db);
        fourInstruments();
        ScriptedPrompt prompt;
        TChoose_YiQiSheBei_CheckBox_Form first, second;
        first.toggleRow(2);
        first.toggleRow(0);
        QVERIFY(first.isTicked(4) && first.isTicked(2));
        QVERIFY(!second.isTicked(4) && !second.isTicked(2));
        QCOMPARE(count("SELECT COUNT(*) FROM D_YiQiSheBei WHERE IsNoCheck = :t", {{":t", true}}), 0);
        click(&first, "RzBitB_Choose");
        QCOMPARE(first.chosenKeys(), QString("2,4"));

        // A search hides a tick: it is not returned.
        prompt.dialog([](QDialog *d) {
            auto *many = static_cast<TChoose_YiQiSheBei_CheckBox_Form *>(d);
            many->toggleRow(0);   // 2
            many->toggleRow(1);   // 3
            many->FilterChooseList(S("电桥"));
            click(d, "RzBitB_Choose");
            return d->result();
        });
        QCOMPARE(ChooseEquipments(), QString("3"));

        // Nothing ticked: the warning, and the dialog stays open.
        TChoose_YiQiSheBei_CheckBox_Form third;
        third.show();
        click(&third, "RzBitB_Choose");
        QCOMPARE(prompt.lastText(), S("请选择仪器设备！"));
        QVERIFY(third.isVisible());
        QCOMPARE(third.result(), 0);
    }

    // One open line per instrument: the check and the database's index both refuse a second one,
    // also when a return date is cleared or a return taken back.
    void twoOpenLines_data() { TestDb::addBackends(); }
    void twoOpenLines()
    {
        TESSALY_OPEN_DB(db);
        fourInstruments();
        QVERIFY(OpenLineIndex::present());
        auto refused = [](const std::function<void()> &f) {
            try {
                f();
            } catch (const LoanLines::Refused &r) {
                return r.text();
            }
            return QString();
        };
        QCOMPARE(refused([] { LoanLines::insertLine(line(1), "Admin"); }), S("该仪器设备已出库！"));
        const qint64 id = LoanLines::insertLine(line(2), "Admin");
        QVERIFY(id > 0);
        QCOMPARE(count("SELECT YiQiZhuangTai FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}), 0);
        // The old returned line of 2 may not open again while 2 is out.
        const int old = count("SELECT ChuRuKuJiLuID FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 2 AND YiQiZhuangTai = 1");
        QCOMPARE(refused([&] { LoanLines::undoReturn(old); }), S("该仪器设备已出库！"));
        QCOMPARE(refused([&] { LoanLines::updateLine(old, line(2), "Admin"); }), S("该仪器设备已出库！"));
        // The index alone, as another program might write.
        bool failed = false;
        try {
            rawLine(4, 0);
            rawLine(4, 0);
        } catch (const DbError &e) {
            failed = e.isUniqueViolation();
        }
        QVERIFY(failed);
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 4"), 1);
        // A return books only an open line, and not before its take-out day.
        QCOMPARE(refused([&] { LoanLines::bookReturn(id, Day1.addDays(-1), "张三"); }), S("返还时间不能小于领用时间！"));
        QVERIFY(LoanLines::bookReturn(id, Day2, "张三"));
        QVERIFY(!LoanLines::bookReturn(id, Day2.addDays(3), "李四"));
        QCOMPARE(Sql::scalar("SELECT GuiHuanRen FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :i", {{":i", id}}).toString(), S("张三"));
    }

    // A database already holding two open lines of one instrument opens: the pair is logged,
    // the index left out, and the check guards until the pair is resolved.
    void upgradeWithPairs_data() { TestDb::addBackends(); }
    void upgradeWithPairs()
    {
        TESSALY_OPEN_DB(db);
        fourInstruments();
        Sql::execute(QString("DROP INDEX ") + OpenLineIndex::Name);
        rawLine(1, 0);
        setVersion(4);
        Db::setLogSink([](const QString &text) { WriteDailyLog(text); });
        Db::upgradeSchema(db.db());
        QVERIFY(!OpenLineIndex::present());
        QVERIFY(logText().contains(S("仪器设备有多条未归还的出库记录，唯一索引暂不建立：1（2 条）")));
        bool refused = false;
        try {
            LoanLines::insertLine(line(1), "Admin");
        } catch (const LoanLines::Refused &) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(Db::schemaVersion(db.db()) >= 6);   // later steps follow
        // Resolved: the next opening builds it.
        Sql::execute("UPDATE C_ChuRuKuJiLu SET YiQiZhuangTai = 1, GuiHuanRiQi = :d WHERE SheBeiBianHao = 1",
                     {{":d", Day2}});
        Db::upgradeSchema(db.db());
        QVERIFY(OpenLineIndex::present());
    }

    // Two users take one instrument out at once: one line is stored, the other refused.
    void race()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        TestDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        fourInstruments();
        const ConnectionSpec spec = db.spec();
        QString other;
        {
            Transaction t;
            LoanLines::insertLine(line(4), "Admin");
            std::thread worker([&] {
                try {
                    QSqlDatabase w = Db::open(spec, "race_worker", false);
                    LoanLines::insertLine(line(4), "Other", w);
                    other = "stored";
                } catch (const LoanLines::Refused &r) {
                    other = r.text();
                } catch (const std::exception &e) {
                    other = QString::fromUtf8(e.what());
                }
                Db::close("race_worker");
            });
            QThread::msleep(300);   // the worker is past its check and waits on the index
            t.commit();
            worker.join();
        }
        QCOMPARE(other, S("该仪器设备已出库！"));
        QCOMPARE(count("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 4"), 1);
    }
};

QTEST_MAIN(TestLoanLines)
#include "tst_loanlines.moc"
