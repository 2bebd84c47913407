/*
 * Checks that the due dates stored in NextDueDate stay equal to those the views compute from the
 * raw records. Both sources are flattened into sorted text lists, one by kept() and one by
 * fromViews(), so a single comparison covers missing, extra and wrong dates. The tests seed the
 * same records through fixture(), change them through the equipment window or by SQL, and compare
 * the lists again. Further tests cover a transaction that is not committed and an upgrade from
 * schema version 1, where the dates have to be filled in from records already present.
 */
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/Sys_Functions.h"
#include "core/DateRules.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/EquipmentCascade.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "reminders/WakenRules.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

namespace {

// Both lists pass their dates through this one conversion, so they compare as equal text however
// the back end hands the value over.
QString day(const QVariant &v) { return dbDateTimeText(sqlDateTime(v)); }

// What the views say is due, per kind: "kind owner date", the accessories by instrument and number.
QStringList fromViews()
{
    QStringList out;
    Sql q;
    q.exec(QStringLiteral("SELECT BianHao, XiaCiJianDingRiQi, XiaCiHeChaRiQi, XiaCiBaoYangRiQi FROM v_YiQiSheBei"));
    while (q.next()) {
        // The order has to match the date columns of the SELECT: kinds[i] belongs to value i + 1,
        // because value 0 is the instrument key. An empty date means nothing is due and gives no
        // line.
        const int kinds[] = {Waken::JianDing, Waken::HeCha, Waken::BaoYang};
        for (int i = 0; i < 3; ++i)
            if (!q.value(i + 1).isNull())
                out << QStringLiteral("%1 %2 %3").arg(kinds[i]).arg(q.value(0).toInt()).arg(day(q.value(i + 1)));
    }
    q.exec(QStringLiteral("SELECT SBBH, XuHao, XiaCiJianDingRiQi FROM v_FuJian WHERE XiaCiJianDingRiQi IS NOT NULL"));
    while (q.next())
        out << QStringLiteral("2 %1/%2 %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(day(q.value(2)));
    // Neither query has an ORDER BY, so sorting the finished text is what makes this list
    // comparable with the one from kept().
    out.sort();
    return out;
}

// The same from the kept dates.
QStringList kept()
{
    QStringList out;
    Sql q;
    // Empty dates are not filtered here, unlike in fromViews(): a stored row without a date would
    // add a line and make the comparison fail.
    q.exec(QStringLiteral("SELECT Kind, OwnerKey, DueDate FROM NextDueDate WHERE Kind <> 2"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(day(q.value(2)));
    // The LEFT JOIN keeps a stored date whose accessory is gone. Its XuHao then reads as 0, giving
    // for instance "2 1/0 ...", which matches no accessory of the fixture; an inner join would
    // hide such a leftover.
    q.exec(QStringLiteral("SELECT n.SBBH, f.XuHao, n.DueDate FROM NextDueDate n LEFT JOIN C_FuJian f ON f.BianHao = n.OwnerKey "
                          "WHERE n.Kind = 2"));
    while (q.next())
        out << QStringLiteral("2 %1/%2 %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(day(q.value(2)));
    out.sort();
    return out;
}

// Finds a row by key because the position in the grid need not follow the keys; returns -1 if no
// row holds the key.
int rowOfKey(DataSet *ds, int key)
{
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->valueAt(r, QStringLiteral("BianHao")).toInt() == key)
            return r;
    return -1;
}

QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Two instruments with every kind of dated record; instrument 1 has two accessories, one never
// calibrated. Instrument 2's calibration lies at a month's end.
void fixture()
{
    oneInstrument(QStringLiteral("YQ-1"));
    instrument(2, 1, QStringLiteral("YQ-2"));
    // Sets the cycles of both instruments; the next statement then lowers only the calibration
    // cycle of instrument 2 to 1. Instrument 2 has no interim check or maintenance record, so
    // those two cycles yield no due date for it.
    Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = 12, HeChaZhouQi = 6, BaoYangZhouQi = 3"));
    Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = 1 WHERE BianHao = 2"));
    // Instrument 1 needs two calibrations: when the writer test deletes the later one, the January
    // record remains and its due date moves back instead of vanishing.
    calibration(1, at(2023, 1, 10));
    calibration(1, at(2023, 6, 10));
    calibration(2, at(2023, 5, 31));
    Sql::execute(QStringLiteral("INSERT INTO C_HeChaJiLu (SBBH, HeChaRiQi) VALUES (1, :d)"), {{":d", at(2023, 3, 1)}});
    Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (SBBH, XuHao, BaoYangRiQi) VALUES (1, 1, :d)"), {{":d", at(2023, 4, 1)}});
    Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, XuHao, sName, JianDingZhouQi) VALUES (21, 1, 1, '探头', 12)"));
    // Accessory 22 has a cycle but no calibration, so it has no due line until the writer test
    // adds one.
    Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, XuHao, sName, JianDingZhouQi) VALUES (22, 1, 2, '电缆', 6)"));
    Sql::execute(QStringLiteral("INSERT INTO C_F_JianDingRiQi (FJBH, JianDingRiQi) VALUES (21, :d)"), {{":d", at(2023, 2, 1)}});
}

// The values travel through the test table as plain int and come back in the switch of writers(),
// so each one needs a data row and a case there.
enum Writer {
    CalibrationAdd, CalibrationEdit, CalibrationDelete, CycleChange, CascadeDelete, AccessoryCalibrationAdd,
    AccessoryCycleChange, AccessoryDelete, MaintenanceAdd, InterimCheckAdd
};

// Adds a row to a detail list with its date typed in, and saves it with the strip's 保存.
void addDated(TForm_EquipmentCurtain *w, int page, const QString &gridName, const char *field, const QDateTime &d)
{
    // The page is switched first because the lists share one strip of buttons. A failing check in
    // here leaves only this helper, not the calling test, which is why writers() asks afterwards
    // whether the test has already failed.
    w->RzPC_List()->setCurrentIndex(page);
    DataGrid *g = child<DataGrid>(w, gridName);
    click(w, "RzBt_DetailAdd");
    // Once the set is in Insert state, recNo() is the new row, and that is where the date goes.
    QCOMPARE(g->dataSet()->state(), DataSet::Insert);
    QVERIFY(setCell(g, g->dataSet()->recNo(), field, d));
    click(w, "RzBt_DetailSave");
    QVERIFY(!g->dataSet()->isEditing());
}

}

// The kept next-due dates say what the views say after every kind of write the register makes,
// on both back ends, and after the upgrade of a database that had none.
class TestNextDue : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row, so the global window state left by one row does not
    // reach the next.
    void init()
    {
        SetMdiArea(nullptr);
        YiQiTaiZhangOpen = false;
    }

    void writers_data()
    {
        TestDb::addBackends<int>("writer", {{"calibration added", CalibrationAdd},
                                            {"calibration edited", CalibrationEdit},
                                            {"calibration deleted", CalibrationDelete},
                                            {"calibration cycle changed", CycleChange},
                                            {"instrument deleted with its records", CascadeDelete},
                                            {"accessory calibration added", AccessoryCalibrationAdd},
                                            {"accessory cycle changed", AccessoryCycleChange},
                                            {"accessory deleted", AccessoryDelete},
                                            {"maintenance added", MaintenanceAdd},
                                            {"interim check added", InterimCheckAdd}});
    }
    void writers()
    {
        QFETCH(int, writer);
        TESSALY_OPEN_DB(db);
        fixture();
        const QStringList before = kept();
        QCOMPARE(before, fromViews());
        // Guards against two empty lists passing as equal. The five lines are calibration, interim
        // check and maintenance of instrument 1, calibration of instrument 2, and calibration of
        // accessory 21.
        QCOMPARE(before.size(), 5);

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageJianDing);
        DataGrid *cal = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        switch (writer) {
        case CalibrationAdd:
            addDated(w, InstrumentDetailLists::PageJianDing, QStringLiteral("DBG_JianDingJiLv"), "JianDingRiQi", at(2023, 12, 1));
            break;
        case CalibrationEdit:
            selectRow(cal, 0);   // the latest, shown first
            click(w, "RzBt_DetailEdit");
            QVERIFY(setCell(cal, 0, "JianDingRiQi", at(2023, 7, 31)));
            click(w, "RzBt_DetailSave");
            break;
        case CalibrationDelete:
            selectRow(cal, 0);
            // The answer is queued before the click, because the confirmation is asked while the
            // click is still being handled.
            prompt.form(true);
            click(w, "RzBt_DetailDelete");
            break;
        case CycleChange:
            type(child<QLineEdit>(w, "DBE_JianDingZhouQi"), QStringLiteral("6"));
            click(w, "RzBt_Save");
            // Reads the stored cycle back, so that a save which never reached the database is
            // reported here and not as a puzzling mismatch of dates.
            QCOMPARE(Sql::scalar(QStringLiteral("SELECT JianDingZhouQi FROM D_YiQiSheBei WHERE BianHao = 1")).toInt(), 6);
            break;
        // Four of the five lines belong to instrument 1 or its accessory, so this case removes
        // dates of every kind at once.
        case CascadeDelete:
            prompt.form(true);
            click(w, "RzBt_Delete");
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = 1")), 0);
            break;
        case AccessoryCalibrationAdd: {
            w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageFuJian);
            DataGrid *acc = child<DataGrid>(w, QStringLiteral("DBG_FuJian"));
            DataGrid *accCal = child<DataGrid>(w, QStringLiteral("DBG_F_JianDingJiLv"));
            // The accessory is selected before the calibration is added, since the new record
            // takes its owner from that row; the count on FJBH = 22 below confirms it.
            selectRow(acc, rowOfKey(acc->dataSet(), 22));
            child<QAction>(w, QStringLiteral("N_Add_F_JianDingJiLv"))->trigger();
            QVERIFY(setCell(accCal, accCal->dataSet()->recNo(), "JianDingRiQi", at(2023, 8, 31)));
            click(w, "RzBt_DetailSave");
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_F_JianDingRiQi WHERE FJBH = 22")), 1);
            break;
        }
        case AccessoryCycleChange: {
            w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageFuJian);
            DataGrid *acc = child<DataGrid>(w, QStringLiteral("DBG_FuJian"));
            const int row = rowOfKey(acc->dataSet(), 21);
            selectRow(acc, row);
            click(w, "RzBt_DetailEdit");
            // Raises the cycle from 12 to 13 without touching any calibration, so the due date has
            // to follow the accessory's own row.
            QVERIFY(setCell(acc, row, "JianDingZhouQi", 13));
            click(w, "RzBt_DetailSave");
            QCOMPARE(Sql::scalar(QStringLiteral("SELECT JianDingZhouQi FROM C_FuJian WHERE BianHao = 21")).toInt(), 13);
            break;
        }
        // The accessory's stored date has to go with it; one left behind would still show up in
        // kept() through its LEFT JOIN.
        case AccessoryDelete: {
            w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageFuJian);
            DataGrid *acc = child<DataGrid>(w, QStringLiteral("DBG_FuJian"));
            selectRow(acc, rowOfKey(acc->dataSet(), 21));
            prompt.form(true);
            click(w, "RzBt_DetailDelete");
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_FuJian WHERE BianHao = 21")), 0);
            break;
        }
        case MaintenanceAdd:
            // Later than the fixture's maintenance of 1 April, so the due date moves. The interim
            // check below likewise follows the one of 1 March.
            addDated(w, InstrumentDetailLists::PageBaoYang, QStringLiteral("DBG_BaoYangJiLu"), "BaoYangRiQi", at(2023, 11, 30));
            break;
        case InterimCheckAdd:
            addDated(w, InstrumentDetailLists::PageHeCha, QStringLiteral("DBG_HeChaJiLu"), "HeChaRiQi", at(2023, 8, 31));
            break;
        }
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // Catches failures inside addDated(), whose checks return from the helper alone and would
        // otherwise let this test run on.
        QVERIFY(!QTest::currentTestFailed());
        const QStringList after = kept();
        // Without this, a write that had no effect would pass, because both lists would still
        // agree with each other.
        QVERIFY2(after != before, "the write changed no due date");
        QCOMPARE(after, fromViews());
    }

    // Records written in one transaction that rolls back leave the kept dates as they were.
    void rollback_data() { TestDb::addBackends(); }
    void rollback()
    {
        TESSALY_OPEN_DB(db);
        fixture();
        const QStringList before = kept();
        {
            // The transaction is never committed, so leaving this block rolls it back. The checks
            // inside show that the stored dates follow the writes before any commit, and the one
            // after the block that they are undone together with the records.
            Transaction t;
            calibration(1, at(2024, 1, 5));
            Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET HeChaZhouQi = 1 WHERE BianHao = 1"));
            QVERIFY(kept() != before);
            QCOMPARE(kept(), fromViews());
        }
        QCOMPARE(kept(), before);
    }

    // A database of the first schema, with records, gets the kept dates with the upgrade.
    void upgradeFills_data() { TestDb::addBackends(); }
    void upgradeFills()
    {
        TESSALY_OPEN_DB(db);
        QSqlDatabase c = db.db();
        // Back to the first schema: no kept dates, no triggers.
        if (Db::isPostgres(c)) {
            Sql::execute(QStringLiteral("DROP TABLE NextDueDate"));
            // CASCADE also removes the triggers that call these functions; PostgreSQL refuses to
            // drop a function a trigger still depends on.
            for (const char *f : {"c_jiandingriqi_nextdue", "c_hechajilu_nextdue", "c_baoyangjilu_nextdue",
                                  "c_f_jiandingriqi_nextdue", "c_fujian_nextdue", "d_yiqishebei_nextdue"})
                Sql::execute(QStringLiteral("DROP FUNCTION %1() CASCADE").arg(QLatin1String(f)));
            for (const char *f : {"nextdue_of_instrument(integer)", "nextdue_accessory(integer)", "nextdue_instrument(integer, integer)"})
                Sql::execute(QStringLiteral("DROP FUNCTION %1").arg(QLatin1String(f)));
            // The version is replaced by a single row holding 1, so the upgrade starts from the
            // first schema.
            Sql::execute(QStringLiteral("DELETE FROM schema_version"));
            Sql::execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (1)"));
        } else {
            // All names are collected before the first DROP, so the query is not still reading
            // sqlite_master while the triggers disappear. The triggers go before the table, as one
            // left writing to NextDueDate would make the later inserts fail.
            QStringList triggers;
            Sql q;
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
            while (q.next())
                triggers << q.value(0).toString();
            QCOMPARE(triggers.filter(QStringLiteral("_NextDue_")).size(), 18);
            for (const QString &t : triggers)
                Sql::execute(QStringLiteral("DROP TRIGGER ") + t);
            Sql::execute(QStringLiteral("DROP TABLE NextDueDate"));
            Sql::execute(QStringLiteral("PRAGMA user_version = 1"));
        }
        Db::forgetKnownNames();
        QCOMPARE(Db::schemaVersion(c), 1);
        // The records are written while no trigger exists, so nothing stores their due dates. The
        // five lines expected after the upgrade can therefore only come from the upgrade itself.
        fixture();

        Db::upgradeSchema(c);
        // A lower bound, not an exact number, so schema steps added later do not break this test.
        QVERIFY(Db::schemaVersion(c) >= 3);
        QCOMPARE(kept().size(), 5);
        QCOMPARE(kept(), fromViews());
        // The writers are followed from now on.
        calibration(2, at(2023, 9, 30));
        // The added calibration of 30 September is later than instrument 2's one of 31 May, so
        // agreement here needs the triggers to be back, not just the table filled once.
        QCOMPARE(kept(), fromViews());
    }
};

// Supplies main() with an application object, which the windows need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNextDue)
#include "tst_nextdue.moc"
