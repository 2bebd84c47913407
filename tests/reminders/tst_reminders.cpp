/*
 * Tests the instrument reminders from the date rules up: the due queries, the start-up chain built
 * on them, the window with its four pages, its setting dialog, its export and its way into the
 * equipment register. Helpers work back from a wanted due date to the record date that yields it,
 * so tests can speak in days from today. Kind numbers double as page numbers: 0 calibration, 1
 * interim check, 2 accessories, 3 maintenance. The window and the register are reached through
 * global accessors, so cleanup() removes them after each test. Prompt answers must be queued
 * before the call that raises the dialog.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "common/Base_Frm.h"
#include "common/Sys_Privilege.h"
#include "core/DateRules.h"
#include "data/ConnectionConfig.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "office/XlsxBook.h"
#include "reminders/Sys_WakenCheck_Frm.h"
#include "reminders/Sys_WakenConfig_Frm.h"
#include "reminders/WakenChain.h"
#include "reminders/WakenRules.h"
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Fixed at program start; due dates are seeded, and most expectations worked out, as offsets from
// it.
const QDate Today = QDate::currentDate();

void addInstrument(int id, const QVariant &state = QVariant())
{
    // The code is the id padded to three digits, so id 1 is YQ-001 and text order equals id order
    // up to 999, which the expected lists rely on. Category 7 is what toRegister() later looks for
    // in the register's pack. Without a state the column is stored as NULL.
    Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiBianHao, SheBeiMingCheng, SheBeiZhuangTai, CatalogID) "
                                "VALUES (:id, :code, :name, :st, 7)"),
                 {{":id", id}, {":code", QStringLiteral("YQ-%1").arg(id, 3, 10, QLatin1Char('0'))},
                  {":name", QStringLiteral("仪器%1").arg(id)}, {":st", state}});
}

// The record date whose next-due date of the kind, as the views compute it, is `due`.
QDate recordDateFor(int kind, const QDate &due, int cycle)
{
    // Going back by the cycle only gives a guess, because month lengths differ and the kinds do
    // not share one rule. The nine days around it are therefore tried forwards: for a due date of
    // 2024-03-15 and 12 months the guess is 2023-03-15 and the search runs from 11 to 19 March
    // 2023. The earliest match wins; with none the result is an invalid date.
    const QDate guess = addMonthsClamped(due, -cycle);
    for (QDate x = guess.addDays(-4); x <= guess.addDays(4); x = x.addDays(1)) {
        // Only calibration has its own due date function. Accessories follow the general rule
        // here, although their records are calibrations too.
        const QDate f = kind == Waken::JianDing ? ComputeNextCalibrationDate(x, cycle) : DateRules::nextDueDate(x, cycle);
        if (f == due)
            return x;
    }
    return QDate();
}

// Gives instrument `id` a record of the kind (an accessory's for kind 2) due at `due`.
void addDue(int kind, int id, const QDateTime &due, int cycle = 12)
{
    // A failed check below returns from this helper only: the test is marked as failed but its own
    // code goes on.
    const QDate last = recordDateFor(kind, due.date(), cycle);
    QVERIFY2(last.isValid(), "no record date gives that due date");
    // The record keeps the time of the wanted due moment, since the due date inherits it.
    // dueBounds() depends on this to place a due date at 23:59:59.
    const QDateTime at(last, due.time());
    // The cycle is stored along with the record because a due date needs both. Each kind has its
    // own cycle column and record table, so seeding one kind leaves the instrument without a due
    // date for the others.
    switch (kind) {
    case Waken::JianDing:
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = :c WHERE BianHao = :id"), {{":c", cycle}, {":id", id}});
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (SBBH, JianDingRiQi) VALUES (:id, :d)"), {{":id", id}, {":d", at}});
        break;
    case Waken::HeCha:
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET HeChaZhouQi = :c WHERE BianHao = :id"), {{":c", cycle}, {":id", id}});
        Sql::execute(QStringLiteral("INSERT INTO C_HeChaJiLu (SBBH, HeChaRiQi) VALUES (:id, :d)"), {{":id", id}, {":d", at}});
        break;
    case Waken::BaoYang:
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET BaoYangZhouQi = :c WHERE BianHao = :id"), {{":c", cycle}, {":id", id}});
        Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (SBBH, BaoYangRiQi) VALUES (:id, :d)"), {{":id", id}, {":d", at}});
        break;
    // An accessory carries its own cycle and its records hang on its own key, not on the
    // instrument's. That key is given by the database, so it is read back as the highest one right
    // after the insert.
    case Waken::FuJian: {
        Sql::execute(QStringLiteral("INSERT INTO C_FuJian (SBBH, XuHao, sName, JianDingZhouQi) VALUES (:id, 1, '探头', :c)"),
                     {{":id", id}, {":c", cycle}});
        const QVariant acc = Sql::scalar(QStringLiteral("SELECT MAX(BianHao) FROM C_FuJian"));
        Sql::execute(QStringLiteral("INSERT INTO C_F_JianDingRiQi (FJBH, JianDingRiQi) VALUES (:a, :d)"), {{":a", acc}, {":d", at}});
        break;
    }
    }
}

void setWakeDays(int days)
{
    // INT_MIN stands for an empty table. A plain negative number could not, because negative
    // settings are themselves tested, with -3 in negativeDays().
    Sql::execute(QStringLiteral("DELETE FROM S_WakenConfig"));
    if (days != INT_MIN)
        Sql::execute(QStringLiteral("INSERT INTO S_WakenConfig (WakeDays) VALUES (:d)"), {{":d", days}});
}

QStringList column(DataSet *ds, const QString &field)
{
    // Keeps the data set's order, so comparisons cover sorting too. A NULL field reads as an empty
    // string, which resortKeepsBounds() uses to recognise the instrument without a code.
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, field).toString();
    return out;
}

// Keys and due dates of a due query, in key order.
QStringList dueRows(int kind, int days, Waken::Form form)
{
    const Waken::KindInfo &k = Waken::kindInfo(kind);
    const Waken::DueQuery q = Waken::WakenDueQuery(kind, days, Today, form);
    Sql s;
    // Tells apart the accessories of one instrument. The other kinds have no such number and get a
    // constant 0, so that a row has the same three values for each kind.
    const QString second = kind == Waken::FuJian ? QStringLiteral("XuHao") : QStringLiteral("0");
    s.exec(q.select(QStringLiteral("%1, %2, %3").arg(k.keyColumn, second, k.dueColumn)), q.params);
    QStringList out;
    while (s.next())
        out << QStringLiteral("%1/%2 %3").arg(s.value(0).toInt()).arg(s.value(1).toInt()).arg(dbDateTimeText(sqlDateTime(s.value(2))));
    // This sorts text, so a key of 10 comes before a key of 2. That is enough here, as both forms
    // of the query are sorted the same way before they are compared. Repeated rows are kept, so a
    // row returned twice by one form shows up as a difference.
    out.sort();
    return out;
}


}

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    // The reminder list opens the register through the openers app/ registers.
    void initTestCase() { Openers::registerAll(); }
    void cleanup()
    {
        // A window left behind would be picked up by the next test, since OpenWakenCheck() reuses
        // an open one that was made for the same page. Deleting a null pointer does nothing, so
        // tests that opened no window need no special case.
        delete WakenCheckWindow();
        if (TForm_EquipmentCurtain *f = Form_EquipmentCurtain())
            MdiChild::free(f);
    }

    // The record-date window of the fast form holds exactly the dates whose next-due date falls
    // in the asked days, for every cycle and around month ends.
    void recordWindowCoversEveryDue()
    {
        // Five start dates, 30 cycles, two rules and three spans make 900 windows. The start dates
        // sit on or near month ends, a leap day and a year end, where adding months is least
        // regular; the cycles take in zero and negative ones.
        for (const QDate &first : {QDate(2024, 1, 25), QDate(2024, 2, 29), QDate(2023, 2, 27), QDate(2023, 12, 31), QDate(2025, 3, 30)})
        for (int cycle = -3; cycle <= 26; ++cycle) {
            // Picks the rule: 1 pairs with the calibration date function, 0 with the general one.
            // The window and the expected due date must be given the same rule.
            for (int minus = 0; minus < 2; ++minus) {
                // Span 0 asks for a single day, with first and last equal.
                for (int span : {0, 3, 30}) {
                    const QDate last = first.addDays(span);
                    const Waken::DateWindow w = Waken::recordWindow(cycle, minus, first, last);
                    // Scans two months beyond the likely window on each side, so that a window too
                    // narrow is noticed as well as one too wide. For 2024-01-25, cycle 12 and span
                    // 3 the record dates tried run from 2022-11-25 to 2023-03-28.
                    for (QDate x = first.addMonths(-cycle - 2); x <= last.addMonths(-cycle + 2); x = x.addDays(1)) {
                        const QDate due = minus ? ComputeNextCalibrationDate(x, cycle) : DateRules::nextDueDate(x, cycle);
                        const bool inWindow = x >= w.from && x <= w.to;
                        // Fails in both directions: a record date inside the window that is not
                        // due in the asked days, and one that is due but lies outside.
                        if (inWindow != (due >= first && due <= last))
                            QFAIL(qPrintable(QStringLiteral("cycle %1: %2 due %3, window %4..%5").arg(cycle)
                                                 .arg(x.toString(Qt::ISODate), due.toString(Qt::ISODate),
                                                      w.from.toString(Qt::ISODate), w.to.toString(Qt::ISODate))));
                    }
                }
            }
        }
    }

    // The start-up chain opens the window on the first kind that finds due rows and skips the rest.
    void chain_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("wakeDays");   // INT_MIN: no settings row
        QTest::addColumn<QString>("fixture"); // per instrument "kind:offset[:state]", ";"-separated
        QTest::addColumn<int>("page");       // -1: no window
        QTest::addColumn<QStringList>("listed");
        struct Row { const char *name; int days; const char *fixture; int page; QStringList listed; };
        // In "1:3;0:10;1:2" the second instrument is due for calibration in 10 days and the others
        // for an interim check sooner. Page 0 still wins, because the order of the kinds decides
        // and not the nearest date. In the stopped instrument row the calibration of YQ-001 is
        // left out by its state, the accessory of YQ-002 is not, and maintenance is never reached.
        const Row rows[] = {
            {"maintenance only", 30, "3:5", 3, {"YQ-001"}},
            {"calibration and interim check", 30, "1:3;0:10;1:2", 0, {"YQ-002"}},
            {"stopped instrument, accessory due", 30, "0:4:停用;2:4:停用;3:1:报废", 2, {"YQ-002"}},
            {"N = 0, due yesterday", 0, "0:-1", 0, {"YQ-001"}},
            {"N = 30, due yesterday", 30, "0:-1;1:-1;2:-1;3:-1", -1, {}},
            {"no settings row: 30 days", INT_MIN, "0:30;0:31", 0, {"YQ-001"}},
            {"null state is reminded", 15, "0:15:;0:16", 0, {"YQ-001"}},
        };
        // Every case runs once per back end, with the back end's name in front so that a failure
        // tells which one it was.
        for (int b = 0; b < 2; ++b)
            for (const Row &r : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(b ? "postgres" : "sqlite", r.name)))
                    << b << r.days << QString::fromUtf8(r.fixture) << r.page << r.listed;
    }
    void chain()
    {
        QFETCH(int, wakeDays);
        QFETCH(QString, fixture);
        QFETCH(int, page);
        QFETCH(QStringList, listed);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        setWakeDays(wakeDays);
        int id = 0;
        for (const QString &entry : fixture.split(QLatin1Char(';'))) {
            const QStringList p = entry.split(QLatin1Char(':'));
            // Ids count up from 1, so the n-th entry of the fixture becomes instrument n. "0:15:"
            // splits into three parts with an empty last one, which gives a NULL state just as a
            // missing third part does.
            addInstrument(++id, p.size() > 2 && !p.at(2).isEmpty() ? QVariant(p.at(2)) : QVariant());
            addDue(p.at(0).toInt(), id, QDateTime(Today.addDays(p.at(1).toInt()), QTime(0, 0)));
        }
        // A value no case uses, so the check below passes only if the chain itself has written the
        // global. It must do so even when nothing is due.
        YiQiWakeDays = -99;
        QCOMPARE(Waken::runReminderChain(), page >= 0);
        QCOMPARE(YiQiWakeDays, wakeDays == INT_MIN ? 30 : wakeDays);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        if (page < 0) {
            QVERIFY(!w);
            return;
        }
        QVERIFY(w);
        QCOMPARE(w->requestedPage(), page);
        QCOMPARE(w->activePage(), page);
        QCOMPARE(w->findChild<QTabWidget *>("RzPage_Waken")->currentIndex(), page);
        QCOMPARE(column(w->dataSet(page), QStringLiteral("SheBeiBianHao")), listed);
        for (int other = 0; other < 4; ++other)
            if (other != page)
                QVERIFY(!w->dataSet(other)->isOpen());   // the other kinds were not queried
        // The captions show N on the other pages as well, although only the page that was opened
        // has loaded its rows.
        const int n = wakeDays == INT_MIN ? 30 : wakeDays;
        QCOMPARE(w->tabs(0)->tabText(0), QStringLiteral("未来%1天内到期仪器").arg(n));
        QCOMPARE(w->tabs(3)->tabText(0), QStringLiteral("未来%1天内到期保养").arg(n));
        QCOMPARE(w->grid(page)->footerText(w->grid(page)->model()->fieldAt(1)), QStringLiteral("%1 条记录").arg(listed.size()));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Whole days: a due date at 23:59:59 of today + N is in, 00:00:00 of the next day is out;
    // today is in, yesterday out (it is on the overdue tab).
    void dueBounds_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("kind");
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 4; ++k)
                QTest::newRow(qPrintable(QStringLiteral("%1: kind %2").arg(b ? "postgres" : "sqlite").arg(k))) << b << k;
    }
    void dueBounds()
    {
        QFETCH(int, kind);
        TESSALY_OPEN_DB(db);
        setWakeDays(20);
        const int n = 20;
        // With N = 20 these are day 20 at its first and last second, day 21 at midnight, today at
        // midnight, and the last second of yesterday. Rows 1, 2 and 4 belong on the first tab.
        const QDateTime due[] = {
            QDateTime(Today.addDays(n), QTime(0, 0)),     QDateTime(Today.addDays(n), QTime(23, 59, 59)),
            QDateTime(Today.addDays(n + 1), QTime(0, 0)), QDateTime(Today, QTime(0, 0)),
            QDateTime(Today.addDays(-1), QTime(23, 59, 59)),
        };
        for (int i = 0; i < 5; ++i) {
            addInstrument(i + 1);
            // The fifth instrument has a cycle of one month instead of twelve. Its due date is
            // still yesterday, because addDue() works back with the same cycle.
            addDue(kind, i + 1, due[i], i == 4 ? 1 : 12);
        }
        ScriptedPrompt prompt;
        OpenWakenCheck(kind);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QVERIFY(w);
        QCOMPARE(w->lastDays(kind), n);
        QCOMPARE(column(w->dataSet(kind), QStringLiteral("SheBeiBianHao")), QStringList({"YQ-001", "YQ-002", "YQ-004"}));
        const DataSetModel *model = w->grid(kind)->model();
        // Row 1 is the instrument due at 23:59:59, so this also shows that the time is not
        // displayed. Maintenance uses the locale's short date where the other kinds use the ISO
        // form.
        const QString shown = model->displayText(1, model->columnOf(Waken::kindInfo(kind).dueColumn));
        QCOMPARE(shown, kind == Waken::BaoYang ? QLocale().toString(Today.addDays(n), QLocale::ShortFormat)
                                               : Today.addDays(n).toString(Qt::ISODate));
        // The overdue tab: due on or before today.
        QTabBar *tabs = w->tabs(kind);
        // The overdue tab is the last one of each kind, so it is addressed from the end instead of
        // by a fixed index.
        tabs->setCurrentIndex(tabs->count() - 1);
        QCOMPARE(w->lastDays(kind), 0);
        // Something due today is listed on both tabs: YQ-004 was on the first one as well.
        QCOMPARE(column(w->dataSet(kind), QStringLiteral("SheBeiBianHao")), QStringList({"YQ-004", "YQ-005"}));
        QCOMPARE(w->rowColor(kind, false), QColor(255, 128, 128));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The instrument states each kind leaves out, on the first tab and on the overdue tab:
    // accessories of a stopped instrument stay, a NULL state is reminded.
    void excludedStates_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("kind");
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 4; ++k)
                QTest::addRow("%s: kind %d", b ? "postgres" : "sqlite", k) << b << k;
    }
    void excludedStates()
    {
        QFETCH(int, kind);
        TESSALY_OPEN_DB(db);
        setWakeDays(30);
        const QVariant states[] = {QVariant(), QStringLiteral("在用"), QStringLiteral("停用"), QStringLiteral("报废"),
                                   QStringLiteral("待报废"), QStringLiteral("丢失"), QStringLiteral("无需再检定")};
        // Each state is used twice: state i goes to instrument i + 1, due in five days, and to
        // instrument i + 8, overdue by five. So 停用, at index 2, is YQ-003 and YQ-010.
        for (int i = 0; i < 7; ++i) {
            addInstrument(i + 1, states[i]);
            addDue(kind, i + 1, QDateTime(Today.addDays(5), QTime(0, 0)));
            addInstrument(i + 8, states[i]);
            addDue(kind, i + 8, QDateTime(Today.addDays(-5), QTime(0, 0)));
        }
        QStringList ahead = {"YQ-001", "YQ-002"}, overdue = {"YQ-008", "YQ-009"};
        // Only accessories are still reminded when the instrument is 停用. The other four states,
        // from 报废 on, leave out accessories too.
        if (kind == Waken::FuJian) {
            ahead << "YQ-003";
            overdue << "YQ-010";
        }
        ScriptedPrompt prompt;
        OpenWakenCheck(kind);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(column(w->dataSet(kind), QStringLiteral("SheBeiBianHao")), ahead);
        QTabBar *tabs = w->tabs(kind);
        tabs->setCurrentIndex(tabs->count() - 1);
        QCOMPARE(column(w->dataSet(kind), QStringLiteral("SheBeiBianHao")), overdue);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A negative WakeDays: the start-up checks find nothing and the first tabs stay empty, also
    // after a title click; the overdue tab still lists what is due.
    void negativeDays_data() { TestDb::addBackends(); }
    void negativeDays()
    {
        TESSALY_OPEN_DB(db);
        setWakeDays(-3);
        // Overdue by two days, due today and due in two days, as YQ-001, YQ-002 and YQ-003.
        const int offsets[] = {-2, 0, 2};
        for (int i = 0; i < 3; ++i) {
            addInstrument(i + 1);
            addDue(Waken::JianDing, i + 1, QDateTime(Today.addDays(offsets[i]), QTime(0, 0)));
        }
        ScriptedPrompt prompt;
        QVERIFY(!Waken::runReminderChain());
        QVERIFY(!WakenCheckWindow());
        // The chain opened nothing, so the window is opened directly to see how it handles the
        // negative number.
        OpenWakenCheck(0);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(w->tabs(0)->tabText(0), QStringLiteral("未来-3天内到期仪器"));
        QCOMPARE(w->lastDays(0), -3);
        QCOMPARE(w->dataSet(0)->recordCount(), 0);
        w->grid(0)->view()->horizontalHeader()->sectionClicked(0);
        // The order is checked first to prove that the click did re-sort. Only then does the empty
        // list show that the new order kept the condition.
        QVERIFY(!w->dataSet(0)->orderBy().isEmpty());
        QCOMPARE(w->dataSet(0)->recordCount(), 0);
        QCOMPARE(w->lastDays(0), -3);
        // Index 2 is the overdue tab. It does not depend on the setting and lists what is due up
        // to today, so YQ-003 stays out.
        w->findChild<QTabBar *>("RzTab_Check")->setCurrentIndex(2);
        QCOMPARE(column(w->dataSet(0), QStringLiteral("SheBeiBianHao")), QStringList({"YQ-001", "YQ-002"}));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The fast form of the due query gives the rows of the view alone.
    void fastFormMatchesView_data() { TestDb::addBackends(); }
    void fastFormMatchesView()
    {
        TESSALY_OPEN_DB(db);
        // The fixed seed gives the same sequence of choices on each run; only the dates move along
        // with today.
        QRandomGenerator rnd(20240611);
        const QVariant states[] = {QVariant(), QStringLiteral("在用"), QStringLiteral("停用"), QStringLiteral("报废"), QStringLiteral("丢失")};
        // 12 stands twice to be drawn more often. The limits passed to bounded() below are the
        // lengths of these arrays and have to change with them.
        const QVariant cycles[] = {QVariant(), 0, 1, 6, 12, 12, 13, 24};
        const QTime times[] = {QTime(0, 0), QTime(12, 30), QTime(23, 59, 59)};
        auto date = [&](const QVariant &cycle) {
            // Around the dates whose next-due date lies near today, month ends included.
            const int c = cycle.isNull() ? 12 : cycle.toInt();
            // The offset runs from -60 to 59 days, which puts the next due dates within about two
            // months of today, on both sides of the day counts asked for below. One date in five
            // is then moved to the end of its month.
            QDate d = Today.addMonths(-c).addDays(int(rnd.bounded(120)) - 60);
            if (rnd.bounded(5) == 0)
                d = QDate(d.year(), d.month(), d.daysInMonth());
            return QDateTime(d, times[rnd.bounded(3)]);
        };
        // One transaction around all the inserts spares a commit for each row.
        Transaction t;
        for (int id = 1; id <= 150; ++id) {
            addInstrument(id, states[rnd.bounded(5)]);
            const QVariant cal = cycles[rnd.bounded(8)], hc = cycles[rnd.bounded(8)], by = cycles[rnd.bounded(8)];
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = :a, HeChaZhouQi = :b, BaoYangZhouQi = :c WHERE BianHao = :id"),
                         {{":a", cal}, {":b", hc}, {":c", by}, {":id", id}});
            // Zero to two rounds, each adding a record to all three tables, so some instruments
            // have no record and others have two to choose the due date from.
            for (int r = int(rnd.bounded(3)); r > 0; --r) {
                Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (SBBH, JianDingRiQi) VALUES (:id, :d)"), {{":id", id}, {":d", date(cal)}});
                Sql::execute(QStringLiteral("INSERT INTO C_HeChaJiLu (SBBH, HeChaRiQi) VALUES (:id, :d)"), {{":id", id}, {":d", date(hc)}});
                Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (SBBH, BaoYangRiQi) VALUES (:id, :d)"), {{":id", id}, {":d", date(by)}});
            }
            // Counts down, so that two accessories of one instrument get different numbers, which
            // dueRows() needs to tell them apart.
            for (int a = int(rnd.bounded(3)); a > 0; --a) {
                const QVariant ac = cycles[rnd.bounded(8)];
                Sql::execute(QStringLiteral("INSERT INTO C_FuJian (SBBH, XuHao, sName, JianDingZhouQi) VALUES (:id, :x, '附件', :c)"),
                             {{":id", id}, {":x", a}, {":c", ac}});
                const QVariant acc = Sql::scalar(QStringLiteral("SELECT MAX(BianHao) FROM C_FuJian"));
                for (int r = int(rnd.bounded(3)); r > 0; --r)
                    Sql::execute(QStringLiteral("INSERT INTO C_F_JianDingRiQi (FJBH, JianDingRiQi) VALUES (:a, :d)"), {{":a", acc}, {":d", date(ac)}});
            }
        }
        t.commit();
        int found = 0;
        // Through the kept due dates; then, on a database without them, each query reading its
        // cycles, and the chain's way: read once for all kinds.
        for (int pass = 0; pass < 3; ++pass) {
            const bool shared = pass == 2;
            // Postgres refuses to drop a table that other objects depend on unless CASCADE is
            // given. The remembered names must be forgotten right after, or the queries could
            // still count on the table. It stays dropped for the third pass too.
            if (pass == 1) {
                Sql::execute(QStringLiteral("DROP TABLE NextDueDate") + QLatin1String(Db::isPostgres() ? " CASCADE" : ""));
                Db::forgetKnownNames();
            }
            // No query is handed the cache; it works by being alive. It is therefore made outside
            // the loop over the kinds and lasts for the whole pass, and exists in the third one
            // only.
            std::unique_ptr<Waken::CycleCache> cache(shared ? new Waken::CycleCache : nullptr);
            for (int kind = 0; kind < 4; ++kind) {
                // Besides usual settings the list has a span of more than a year, zero and a
                // negative number, which must agree in both forms as well.
                for (int days : {1, 15, 30, 45, 400, 0, -3}) {
                    const QStringList fast = dueRows(kind, days, Waken::Form::Fast);
                    QCOMPARE(fast, dueRows(kind, days, Waken::Form::ViewOnly));
                    found += int(fast.size());
                    // The yes-or-no check used to decide whether there is anything to show must
                    // match the list itself.
                    QCOMPARE(Waken::HasDueRows(kind, days, Today), !fast.isEmpty());
                }
            }
        }
        // Two empty lists are equal too. This sum over 84 comparisons makes sure that real rows
        // were compared.
        QVERIFY2(found > 300, qPrintable(QString::number(found)));
    }

    // A window opened for another page is made anew; one opened for this page only comes to the
    // front with the page the user left.
    void openWakenCheckReuse_data() { TestDb::addBackends(); }
    void openWakenCheckReuse()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        OpenWakenCheck(0);
        // A QPointer turns null by itself when its window is deleted, which is what the check
        // further down relies on.
        QPointer<TSys_WakenCheck_Form> first = WakenCheckWindow();
        QVERIFY(first);
        first->findChild<QTabWidget *>("RzPage_Waken")->setCurrentIndex(2);
        QVERIFY(first->dataSet(2)->isOpen());
        // The request is compared with the page the window was opened for, still 0, and not with
        // page 2 that is now shown. That is why the same window comes back and stays on page 2.
        OpenWakenCheck(0);
        QCOMPARE(WakenCheckWindow(), first.data());
        QCOMPARE(first->activePage(), 2);
        OpenWakenCheck(1);
        QVERIFY(!first);   // freed
        QCOMPARE(WakenCheckWindow()->activePage(), 1);
        QCOMPARE(WakenCheckWindow()->requestedPage(), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A title click re-sorts with the same bounds; a list load goes back to the kind's order.
    void resortKeepsBounds_data() { TestDb::addBackends(); }
    void resortKeepsBounds()
    {
        TESSALY_OPEN_DB(db);
        setWakeDays(10);
        for (int i = 1; i <= 3; ++i) {
            addInstrument(i);
            addDue(Waken::JianDing, i, QDateTime(Today.addDays(i * 4), QTime(0, 0)));   // 4, 8, 12 days
        }
        // YQ-003, due in 12 days, also gets the name 'a'. If sorting by name lost the 10-day
        // bound, it would turn up in the list.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiMingCheng = CASE BianHao WHEN 1 THEN 'b' ELSE 'a' END"));
        ScriptedPrompt prompt;
        OpenWakenCheck(0);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), QStringList({"YQ-001", "YQ-002"}));
        QHeaderView *h = w->grid(0)->view()->horizontalHeader();
        const int nameCol = w->grid(0)->model()->columnOf(QStringLiteral("SheBeiMingCheng"));
        h->sectionClicked(nameCol);
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), QStringList({"YQ-002", "YQ-001"}));
        h->sectionClicked(nameCol);
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), QStringList({"YQ-001", "YQ-002"}));
        // 型号规格 has no title button.
        w->dataSet(0)->setRecNo(1);
        h->sectionClicked(w->grid(0)->model()->columnOf(QStringLiteral("XingHaoGuiGe")));
        QCOMPARE(w->dataSet(0)->recNo(), 1);
        // The second title click had already brought the list into this same order, so the cleared
        // sort marker is the sign that the load really dropped the user's sorting.
        button(w, "btnSearch")->click();
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), QStringList({"YQ-001", "YQ-002"}));
        QCOMPARE(w->grid(0)->sortMarker(), DataGrid::SortMarker::None);
        // An instrument without a code comes first on both back ends.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiBianHao = NULL WHERE BianHao = 2"));
        button(w, "btnSearch")->click();
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), QStringList({QString(), "YQ-001"}));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The setting dialog stores WakeDays in the first row, adding it to an empty table.
    void settingStores_data()
    {
        TestDb::addBackends<bool>("rowBefore", {{"empty table", false}, {"first row", true}});
    }
    void settingStores()
    {
        QFETCH(bool, rowBefore);
        TESSALY_OPEN_DB(db);
        setWakeDays(rowBefore ? 30 : INT_MIN);
        if (rowBefore)
            Sql::execute(QStringLiteral("INSERT INTO S_WakenConfig (WakeDays) VALUES (99)"));   // a second row is not read
        // Holds in both cases: an empty table reads as 30 days, the same as the first row stored
        // here.
        QCOMPARE(Waken::ReadWakeDays(), 30);
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) {
            auto *e = d->findChild<QLineEdit *>("RzDBEdit_WakeDays");
            e->clear();
            QTest::keyClicks(e, "45");
            button(d, "RzBt_Save")->click();
            return d->result();
        });
        QVERIFY(ShowWakenConfig());
        QCOMPARE(Waken::ReadWakeDays(), 45);
        // With rows present the save changes the first one and the count stays at 2; with an empty
        // table it adds one.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM S_WakenConfig")).toInt(), rowBefore ? 2 : 1);
        QCOMPARE(prompt.calls.first().title, QStringLiteral("提醒配置"));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // 取消 with a pending change asks; Yes saves, No drops; a bad number is refused and kept.
    void settingCancelAndRefuse_data() { TestDb::addBackends(); }
    void settingCancelAndRefuse()
    {
        TESSALY_OPEN_DB(db);
        setWakeDays(30);
        ScriptedPrompt prompt;
        // The inner handler runs after this helper has returned, so it takes the text by value.
        // The message box answer is queued after it, in the order in which the two appear.
        auto typeAndCancel = [&](const char *text) {
            prompt.dialog([text](QDialog *d) {
                d->findChild<QLineEdit *>("RzDBEdit_WakeDays")->setText(QString::fromLatin1(text));
                button(d, "RzBt_Cancel")->click();
                return d->result();
            });
        };
        typeAndCancel("7");
        prompt.button(QMessageBox::No);
        QVERIFY(!ShowWakenConfig());
        QCOMPARE(Waken::ReadWakeDays(), 30);
        QCOMPARE(prompt.texts().last(), QStringLiteral("数据已更改，是否保存？"));

        typeAndCancel("7");
        prompt.button(QMessageBox::Yes);
        // False although the number was saved: the result tells that the dialog was left by 取消,
        // not whether the setting changed. Reading the setting is what shows that.
        QVERIFY(!ShowWakenConfig());
        QCOMPARE(Waken::ReadWakeDays(), 7);

        prompt.dialog([](QDialog *d) {   // nothing changed: no question
            button(d, "RzBt_Cancel")->click();
            return d->result();
        });
        const int before = int(prompt.calls.size());
        ShowWakenConfig();
        // Exactly one more call, the dialog itself. A question about saving would have made it
        // two.
        QCOMPARE(prompt.calls.size(), before + 1);

        bool stillOpen = false;
        prompt.dialog([&](QDialog *d) {
            d->findChild<QLineEdit *>("RzDBEdit_WakeDays")->setText(QStringLiteral("40000"));
            button(d, "RzBt_Save")->click();
            stillOpen = d->isVisible();
            // The second bad input is tried in the same dialog, which is possible only because the
            // first refusal left it open.
            d->findChild<QLineEdit *>("RzDBEdit_WakeDays")->setText(QStringLiteral(""));
            button(d, "RzBt_Save")->click();
            return QDialog::Rejected;
        });
        // One Ok for each of the two refusals, queued before the dialog is shown.
        prompt.button(QMessageBox::Ok).button(QMessageBox::Ok);
        ShowWakenConfig();
        QVERIFY(stillOpen);
        QCOMPARE(Waken::ReadWakeDays(), 7);
        const QStringList texts = prompt.texts();
        QCOMPARE(texts.at(texts.size() - 2), QStringLiteral("“40000”不是有效的提醒周期，请输入 -32768 到 32767 之间的整数！"));
        QCOMPARE(texts.last(), QStringLiteral("提醒周期不能为空，请输入提醒周期！"));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // 提醒配置 in the window: the new days re-caption the first tabs and reload the page.
    void windowConfig_data() { TestDb::addBackends(); }
    void windowConfig()
    {
        TESSALY_OPEN_DB(db);
        addInstrument(1);
        // There is no settings row, so the window starts with 30 days and lists this instrument.
        // Once 7 is saved, a due date 20 days off drops out.
        addDue(Waken::BaoYang, 1, QDateTime(Today.addDays(20), QTime(0, 0)));
        ScriptedPrompt prompt;
        OpenWakenCheck(3);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(w->dataSet(3)->recordCount(), 1);
        prompt.dialog([](QDialog *d) {
            d->findChild<QLineEdit *>("RzDBEdit_WakeDays")->setText(QStringLiteral("7"));
            button(d, "RzBt_Save")->click();
            return d->result();
        });
        button(w, "RzBitBtn_Config")->click();
        QCOMPARE(w->tabs(0)->tabText(0), QStringLiteral("未来7天内到期仪器"));
        QCOMPARE(w->tabs(2)->tabText(0), QStringLiteral("未来7天内到期附件"));
        QCOMPARE(w->tabs(3)->tabText(0), QStringLiteral("未来7天内到期保养"));
        // The tooltip is fixed text and keeps its 30 while the caption follows the setting.
        QCOMPARE(w->tabs(3)->tabToolTip(0), QStringLiteral("30天到期保养"));
        QCOMPARE(w->lastDays(3), 7);
        QCOMPARE(w->dataSet(3)->recordCount(), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The 15-day tabs and their colour; the export of the shown tab writes a workbook and opens it.
    void fifteenDaysAndExport_data() { TestDb::addBackends(); }
    void fifteenDaysAndExport()
    {
        TESSALY_OPEN_DB(db);
        for (int i = 1; i <= 2; ++i) {
            addInstrument(i);
            // Both accessories fall within the default 30 days, but only the one due on day 15
            // itself belongs on the 15-day tab.
            addDue(Waken::FuJian, i, QDateTime(Today.addDays(i == 1 ? 15 : 16), QTime(0, 0)));
        }
        ScriptedPrompt prompt;
        OpenWakenCheck(0);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        w->findChild<QTabWidget *>("RzPage_Waken")->setCurrentIndex(2);
        QCOMPARE(w->dataSet(2)->recordCount(), 2);
        w->findChild<QTabBar *>("RzTab_FuJianCheck")->setCurrentIndex(1);
        QCOMPARE(w->lastDays(2), 15);
        QCOMPARE(column(w->dataSet(2), "SheBeiBianHao"), QStringList({"YQ-001"}));
        QCOMPARE(w->rowColor(2, true), QColor(255, 255, 0));
        QCOMPARE(w->dataSet(2)->value("SBBH").toInt(), 1);

        prompt.openResult(true);
        // The export takes the page and tab now shown, so the file name begins with the 15-day
        // caption although the window was opened for page 0.
        button(w, "RzBitBtn_Excel")->click();
        QVERIFY(prompt.unexpected.isEmpty());
        QCOMPARE(prompt.calls.last().kind, QStringLiteral("openWith"));
        const QString path = prompt.calls.last().text;
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("15天到期附件_")), qPrintable(path));
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(db.baseDir()).absoluteFilePath(QStringLiteral("Excel")));
    }

    // 导出Excel read back: the selected tab's caption in C1, the grid's titles, every data cell a
    // text cell ("@") with the display text, borders on A3 to the grid's last column down to the
    // last row, the footer two rows below with the account and the print date in column 4.
    void exportPages_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rows");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: calibration, two rows", be) << b << int(Waken::JianDing) << 2;
            QTest::addRow("%s: maintenance, two rows", be) << b << int(Waken::BaoYang) << 2;
            QTest::addRow("%s: interim check, none", be) << b << int(Waken::HeCha) << 0;
        }
    }
    void exportPages()
    {
        QFETCH(int, page);
        QFETCH(int, rows);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        setWakeDays(30);
        for (int i = 1; i <= rows; ++i) {
            addInstrument(i, QStringLiteral("在用"));
            addDue(page, i, QDateTime(Today.addDays(i * 3), QTime(0, 0)));
        }
        // Values made of digits only: written as a number, '0012' would come back as 12. With no
        // rows seeded, the update touches nothing.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET XingHaoGuiGe = '0012', ChuChangBianHao = '12345', "
                                    "BaoYangFangShi = :b WHERE BianHao = 1"),
                     {{":b", QStringLiteral("日常保养")}});
        ScriptedPrompt prompt;
        OpenWakenCheck(page);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(w->dataSet(page)->recordCount(), rows);
        prompt.openResult(true);
        button(w, "RzBitBtn_Excel")->click();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, QStringLiteral("openWith"));
        const Book b = readBook(prompt.calls.first().text);
        QVERIFY(b.ok);

        const QString word = page == Waken::JianDing ? QStringLiteral("仪器") : page == Waken::HeCha ? QStringLiteral("核查")
                                                                                                   : QStringLiteral("保养");
        QCOMPARE(b.text("C1"), QStringLiteral("未来30天内到期") + word);
        QCOMPARE(b.style("C1").font, QStringLiteral("宋体"));
        QCOMPARE(b.style("C1").size, 18.0);
        // The maintenance grid has one column more than the two others tested here.
        const int cols = page == Waken::BaoYang ? 10 : 9;
        QStringList titles;
        const DataSetModel *model = w->grid(page)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.size(), cols);
        QCOMPARE(b.row(3, cols), titles);
        QCOMPARE(b.style("A3").size, 10.0);

        // Column titles are in row 3 and data follows from row 4. Two rows make this 5 and put the
        // footer in row 7; with none it is 3 and the footer is in row 5.
        const int last = 3 + rows;
        QCOMPARE(b.unbordered(3, last, cols), QString());
        // The column just right of the grid has no border, so the frame ends exactly at the last
        // column.
        for (int r = 3; r <= last; ++r)
            QVERIFY(!b.style(Book::ref(r, cols + 1)).border);
        for (int r = 4; r <= last; ++r)
            for (int c = 1; c <= cols; ++c) {
                const QString ref = Book::ref(r, c);
                QVERIFY2(b.cell(ref), qPrintable(ref));
                QVERIFY2(b.cell(ref)->type == QLatin1String("s") || b.cell(ref)->type == QLatin1String("blank"), qPrintable(ref));
                QCOMPARE(b.style(ref).numFmt, QStringLiteral("@"));
                QCOMPARE(b.style(ref).font, QStringLiteral("宋体"));
                QCOMPARE(b.style(ref).size, 10.0);
                // Sheet rows and columns count from 1 and the model's from 0, with the first
                // record in sheet row 4.
                QCOMPARE(b.text(ref), model->displayText(r - 4, c - 1));
            }
        if (rows) {
            QCOMPARE(b.text("A4"), QStringLiteral("YQ-001"));
            QCOMPARE(b.text("C4"), QStringLiteral("0012"));
            QCOMPARE(b.text("D4"), QStringLiteral("12345"));
            const int due = model->columnOf(Waken::kindInfo(page).dueColumn) + 1;
            const QDate d = Today.addDays(3);
            QCOMPARE(b.text(Book::ref(4, due)), page == Waken::BaoYang ? QLocale().toString(d, QLocale::ShortFormat)
                                                                        : d.toString(Qt::ISODate));
            if (page == Waken::BaoYang)
                QCOMPARE(b.text("F4"), QStringLiteral("日常保养"));
        } else {
            QVERIFY(!b.cell("A4"));
        }
        // The row between the data and the footer stays empty.
        QVERIFY(!b.cell(Book::ref(last + 1, 1)));
        QCOMPARE(b.text(Book::ref(last + 2, 1)), QStringLiteral("制单员：Admin"));
        // The date has no leading zeros, so 5 March reads 2024-3-5, and uses the C locale whatever
        // the system's language is.
        QCOMPARE(b.text(Book::ref(last + 2, 4)),
                 QStringLiteral("打印日期：") + QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyy-M-d")));
        QCOMPARE(b.maxRow, last + 2);
    }

    // Title clicks build the order from the page's sortable columns only, NULLs first ascending
    // and last descending on both back ends, and keep the due bounds.
    void sortOrder_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("clause");   // %1: the column
        QTest::addColumn<QStringList>("listed");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            // SQLite sorts NULLs first ascending and last descending by itself
            const QString asc = b ? QStringLiteral("%1 ASC NULLS FIRST") : QStringLiteral("%1 ASC");
            const QString desc = b ? QStringLiteral("%1 DESC NULLS LAST") : QStringLiteral("%1 DESC");
            // The states are B, NULL and A for instruments 1 to 3, which gives 2, 3, 1 upwards and
            // 1, 3, 2 downwards.
            QTest::addRow("%s: state up", be) << b << "SheBeiZhuangTai" << 1 << asc << QStringList{"YQ-002", "YQ-003", "YQ-001"};
            QTest::addRow("%s: state down", be) << b << "SheBeiZhuangTai" << 2 << desc << QStringList{"YQ-001", "YQ-003", "YQ-002"};
            QTest::addRow("%s: due date down", be) << b << "XiaCiJianDingRiQi" << 2 << desc << QStringList{"YQ-003", "YQ-002", "YQ-001"};
            QTest::addRow("%s: name up", be) << b << "SheBeiMingCheng" << 1 << asc << QStringList{"YQ-003", "YQ-001", "YQ-002"};
            // A click on this column changes nothing, so the clause expected is the order the page
            // was loaded with. It has no %1 and is compared as it stands.
            QTest::addRow("%s: no title button", be) << b << "XingHaoGuiGe" << 1 << QStringLiteral("SheBeiBianHao NULLS FIRST")
                                                     << QStringList{"YQ-001", "YQ-002", "YQ-003"};
        }
    }
    void sortOrder()
    {
        QFETCH(QString, field);
        QFETCH(int, clicks);
        QFETCH(QString, clause);
        QFETCH(QStringList, listed);
        TESSALY_OPEN_DB(db);
        setWakeDays(10);
        const QVariant states[] = {QStringLiteral("B"), QVariant(), QStringLiteral("A"), QStringLiteral("A")};
        const char *names[] = {"N2", "N3", "N1", "N0"};
        for (int i = 1; i <= 4; ++i) {
            addInstrument(i, states[i - 1]);
            // Due dates fall on days 3, 6 and 9. The fourth instrument, on day 11, is past the
            // 10-day limit, yet its name N0 would put it first by name if a title click dropped
            // the bound.
            addDue(Waken::JianDing, i, QDateTime(Today.addDays(i == 4 ? 11 : i * 3), QTime(0, 0)));   // the 4th is out
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiMingCheng = :n WHERE BianHao = :id"),
                         {{":n", QString::fromLatin1(names[i - 1])}, {":id", i}});
        }
        ScriptedPrompt prompt;
        OpenWakenCheck(0);
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), QStringList({"YQ-001", "YQ-002", "YQ-003"}));
        QHeaderView *h = w->grid(0)->view()->horizontalHeader();
        const int col = w->grid(0)->model()->columnOf(field);
        QVERIFY(col >= 0);
        for (int i = 0; i < clicks; ++i)
            h->sectionClicked(col);
        QCOMPARE(w->dataSet(0)->orderBy(), clause.arg(field));
        QCOMPARE(column(w->dataSet(0), "SheBeiBianHao"), listed);
        QCOMPARE(w->lastDays(0), 10);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A double-click on a row, or 转到仪器仪表台帐 on the calibration page, opens the register on
    // the instrument (an accessory's own instrument) with the kind's detail page.
    void toRegister_data() { TestDb::addBackends(); }
    void toRegister()
    {
        TESSALY_OPEN_DB(db);
        // Category 7 is the one addInstrument() assigns; it needs an entry of its own for the
        // register to open on.
        Sql::execute(QStringLiteral("INSERT INTO J_YiQiType (ID, ParentID, Name, YeZi) VALUES (7, 0, '电学仪器', 0)"));
        // Instruments 1 and 2 are stopped, so only the accessory of the second can be reminded.
        // Instrument 3 has a calibration due, and the chain therefore opens page 0.
        for (int i = 1; i <= 2; ++i)
            addInstrument(i, QStringLiteral("停用"));
        addInstrument(3);
        addDue(Waken::FuJian, 2, QDateTime(Today.addDays(3), QTime(0, 0)));
        addDue(Waken::JianDing, 3, QDateTime(Today.addDays(3), QTime(0, 0)));
        ScriptedPrompt prompt;
        QVERIFY(Waken::runReminderChain());
        TSys_WakenCheck_Form *w = WakenCheckWindow();
        QCOMPARE(w->activePage(), 0);
        QAction *go = w->findChild<QAction *>("N_GoToTaiZhang");
        QVERIFY(go);
        QCOMPARE(go->text(), QStringLiteral("转到仪器仪表台帐"));
        go->trigger();
        QVERIFY(Form_EquipmentCurtain());
        QCOMPARE(EquipmentRegisterPack().recordKey, 3);
        QCOMPARE(EquipmentRegisterPack().categoryId, 7);
        QCOMPARE(Form_EquipmentCurtain()->RzPC_List()->currentIndex(), 0);

        w->findChild<QTabWidget *>("RzPage_Waken")->setCurrentIndex(2);
        QTableView *view = w->grid(2)->view();
        QCOMPARE(w->dataSet(2)->recordCount(), 1);
        // Lets pending layout and paint events run after the page change, so that the cell's
        // rectangle used for the clicks is the one on screen.
        QApplication::processEvents();
        const QRect cell = view->visualRect(view->model()->index(0, 2));
        QVERIFY(view->viewport()->rect().contains(cell.center()));
        // A real double-click: the view needs the press on the same cell first.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(Form_EquipmentCurtain());
        QCOMPARE(EquipmentRegisterPack().recordKey, 2);
        // An accessory row leads to its instrument, key 2, and asks for the detail page with the
        // accessories, where a calibration row opens page 0.
        QCOMPARE(EquipmentRegisterPack().pageIndex, 6);
        QCOMPARE(Form_EquipmentCurtain()->RzPC_List()->currentIndex(), int(InstrumentDetailLists::PageFuJian));
        QCOMPARE(Form_EquipmentCurtain()->ADOD_EquipmentCurtain()->value(QStringLiteral("BianHao")).toInt(), 2);
        // The register has to go before Enter is tried; otherwise the one opened by the
        // double-click would satisfy the check.
        MdiChild::free(Form_EquipmentCurtain());
        QTest::keyClick(view, Qt::Key_Return);   // Enter does what a double-click does
        QVERIFY(Form_EquipmentCurtain());
        QCOMPARE(EquipmentRegisterPack().recordKey, 2);
        MdiChild::free(Form_EquipmentCurtain());
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The main window's menu targets and its start-up chain reach these windows.
    void openers()
    {
        TestDb db;
        Openers::registerAll();
        for (const char *t : {"ReminderChain", "OpenWakenCheck0", "OpenWakenCheck1", "OpenWakenCheck3", "ShowWakenConfig"})
            QVERIFY2(Openers::has(QString::fromLatin1(t)), t);
        ScriptedPrompt prompt;
        // True means that the target was found and run, not that something was due; the database
        // is empty and no window opens.
        QVERIFY(Openers::run(QStringLiteral("ReminderChain"), nullptr));
        QVERIFY(!WakenCheckWindow());   // nothing due
        for (int page : {0, 1, 3}) {
            QVERIFY(Openers::run(QStringLiteral("OpenWakenCheck%1").arg(page), nullptr));
            QCOMPARE(WakenCheckWindow()->activePage(), page);
        }
        // An empty list leads nowhere.
        OpenWakenCheck(0);
        // Neither the menu action nor Enter may open the register without a current row.
        WakenCheckWindow()->findChild<QAction *>("N_GoToTaiZhang")->trigger();
        QTest::keyClick(WakenCheckWindow()->grid(0)->view(), Qt::Key_Return);
        QVERIFY(!Form_EquipmentCurtain());
        // Rejecting at once is enough, as this only checks that the menu target reaches the
        // setting dialog.
        prompt.dialog([](QDialog *) { return int(QDialog::Rejected); });
        QVERIFY(Openers::run(QStringLiteral("ShowWakenConfig"), nullptr));
        QCOMPARE(prompt.calls.last().text, QStringLiteral("TSys_WakenConfig_Form"));
        QVERIFY(prompt.unexpected.isEmpty());
        delete WakenCheckWindow();
    }
};

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
