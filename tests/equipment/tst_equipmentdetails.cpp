/*
 * Drives the instrument window's detail lists from the outside: a test seeds rows by SQL, opens
 * the window on a chosen tab, works its grids, buttons and menu actions, then checks both the data
 * set on screen and the tables beneath it. Dialogs a step is expected to raise are queued in a
 * ScriptedPrompt before that step, and the recorded calls are compared afterwards. A slot ending
 * in _data supplies the cases for the slot it is named after and repeats them for both backends.
 * The order inside a test matters: database, seed rows, prompt and guard, and then the window,
 * which shows what is stored at that point.
 */
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/InstrumentDetailLists.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "office/XlsxBook.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QPointer>
#include <QtTest>

namespace {

// Stores a file entry whose owner is given by CatalogID and FileType together. In these tests type
// 1 means a calibration record and type 2 an instrument, so the same owner number can stand for
// two different things.
void file(int id, int owner, int type)
{
    Sql::execute(QStringLiteral("INSERT INTO JianDingRiQi_File (FileID, CatalogID, FileType, FileName, FileExt) "
                                "VALUES (:f, :c, :t, 'a.pdf', '.pdf')"),
                 {{":f", id}, {":c", owner}, {":t", type}});
}

// Finds a row's zero-based position by its key, since the display order need not be the order of
// insertion. Returns -1 when the key is not loaded; callers pass the result straight on as a row,
// so they must ask for a key the list holds.
int rowOfKey(DataSet *ds, int key)
{
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->valueAt(r, QStringLiteral("BianHao")).toInt() == key)
            return r;
    return -1;
}

// Encodes a small single-colour picture in memory: the buffer writes straight into the returned
// array, so no temporary file is needed.
QByteArray jpegBytes()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 80, 20));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return out;
}
}

// QtTest calls the private slots by name, so a renamed test needs its _data slot renamed with it.
// The class has no data members; a test's state lives in its locals, in the database and in the
// program's globals.
class TestEquipmentDetails : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each data row as well as before each test. A failed check returns
    // from the test function at once, so the globals are reset here at the start of the next run
    // and not at the end of the failed one.
    void init()
    {
        SetMdiArea(nullptr);
        YiQiTaiZhangOpen = false;
    }

    // Calibration dates rise with the record key, compared by whole days; dates are stored
    // without a time of day. Records of the instrument: the first on 2023-01-10, the second on
    // 2023-06-10 (with a time of day in the "stored" rows, as older data may hold); another
    // instrument's later record never counts. New records are saved with 保存, edits by
    // changing the tab.
    void dateOrder_data()
    {
        // The columns must keep the order in which the rows below stream their values, and their
        // types must match those named in QFETCH exactly.
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QDateTime>("typed");
        QTest::addColumn<bool>("storedTime");
        QTest::addColumn<QString>("message");
        // The first text is expected when the date is not later than an earlier record's, the
        // second when it is not earlier than a later record's, the third when there is no date. An
        // empty message marks a case that must be stored without any dialog.
        const QString before = S("当前检定日期不能小于等于之前的检定日期！");
        const QString after = S("当前检定日期不能大于等于之后的检定日期！");
        const QString empty = S("检定日期不能为空！");
        // Builds a date in 2023 at midnight unless a time is given: day(6, 10) is 2023-06-10
        // 00:00, the very date of the second record.
        const auto day = [](int m, int d, QTime t = QTime(0, 0)) { return QDateTime(QDate(2023, m, d), t); };
        // Eight cases for two backends give sixteen rows; the prefix keeps their names distinct
        // and tells in a failure which database was in use.
        for (int b = 0; b < 2; ++b) {
            const QByteArray be = b ? "postgres: " : "sqlite: ";
            QTest::newRow(be + "new on the latest day") << b << true << day(6, 10) << false << before;
            QTest::newRow(be + "new on the latest day, stored with a time") << b << true << day(6, 10) << true << before;
            // One day past the second record is enough to be accepted. The time 14:30 is there to
            // show that it is dropped on saving.
            QTest::newRow(be + "new a day later, typed with a time") << b << true << day(6, 11, QTime(14, 30)) << false << QString();
            // A default QDateTime is invalid; the test body turns it into an empty cell.
            QTest::newRow(be + "new without a date") << b << true << QDateTime() << false << empty;
            QTest::newRow(be + "first after the second") << b << false << day(7, 1) << false << after;
            // This case separates days from timestamps: the typed value is 00:00 and the stored
            // one 15:30 on the same day. Compared with their times the first record would still be
            // earlier and pass; compared by day the two are equal and the edit is refused.
            QTest::newRow(be + "first on the second's day, stored with a time") << b << false << day(6, 10) << true << after;
            QTest::newRow(be + "first between") << b << false << day(3, 1) << false << QString();
            QTest::newRow(be + "first emptied") << b << false << QDateTime() << false << empty;
        }
    }
    // One body serves adding and editing, accepted and refused. The refused cases return in the
    // middle, so what follows that return applies to accepted cases alone.
    void dateOrder()
    {
        QFETCH(bool, add);
        QFETCH(QDateTime, typed);
        QFETCH(bool, storedTime);
        QFETCH(QString, message);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        instrument(2, 1, QStringLiteral("YQ-2"));
        // The rows are inserted in the order first, second, other, and the keys handed back are
        // kept, because the rule under test compares neighbours in key order.
        const int first = calibration(1, QDateTime(QDate(2023, 1, 10), QTime(0, 0)));
        const int second = calibration(1, QDateTime(QDate(2023, 6, 10), storedTime ? QTime(15, 30) : QTime(0, 0)));
        // This date lies after all the typed ones and its key is the highest, so if another
        // instrument's records counted, the valid new date 2023-06-11 would be refused.
        const int other = calibration(2, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));

        // Locals are destroyed in reverse order, so the guard goes before the prompt and the
        // database. Keep the declarations in this order, so that whatever the guard does at the
        // end still finds the other two alive.
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageJianDing);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        DataSet *ds = g->dataSet();
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(ds->valueAt(0, QStringLiteral("BianHao")).toInt(), second);   // newest first

        int row;
        if (add) {
            click(w, "RzBt_DetailAdd");
            QCOMPARE(ds->state(), DataSet::Insert);
            // The position is read after the click, when the new row is the current one.
            row = ds->recNo();
        } else {
            // The list shows the newest first, so the first record sits at row 1 and not at row 0;
            // looking it up by key avoids relying on that.
            row = rowOfKey(ds, first);
            selectRow(g, row);
            click(w, "RzBt_DetailEdit");
            QCOMPARE(ds->state(), DataSet::Edit);
        }
        // The unit doubles as a marker: the seeded rows have none, so the query at the end finds
        // the row written here by asking for a unit that is not null.
        QVERIFY(setCell(g, row, "JianDingDanWei", S("省计量院")));
        // An invalid date-time is passed as a null variant, so the cell is really emptied instead
        // of receiving an invalid date.
        QVERIFY(setCell(g, row, "JianDingRiQi", typed.isValid() ? QVariant(typed) : QVariant()));
        // The answer has to be queued before the click or tab change, because the dialog runs
        // inside that call. Where no message is expected nothing is queued.
        if (!message.isEmpty())
            prompt.form(true);
        if (add) {
            click(w, "RzBt_DetailSave");
        } else {
            // Leaving the tab is what triggers the save of an edit. When the save is refused the
            // tab change is undone too, which the check of the current index below relies on.
            w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageWeiXiu);
        }
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));

        if (!message.isEmpty()) {
            QCOMPARE(prompt.texts(), QStringList({message}));
            // The input stays, on the calibration tab.
            QVERIFY(ds->isEditing());
            QCOMPARE(ds->value(QStringLiteral("JianDingDanWei")).toString(), S("省计量院"));
            QCOMPARE(w->RzPC_List()->currentIndex(), int(InstrumentDetailLists::PageJianDing));
            // A refused insert must not add a third row, and a refused edit must leave the first
            // record's old date; these two queries cover both without asking which case is
            // running.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE SBBH = 1")), 2);
            QCOMPARE(sqlDate(Sql::scalar(QStringLiteral("SELECT JianDingRiQi FROM C_JianDingRiQi WHERE BianHao = :b"),
                                         {{":b", first}})),
                     QDate(2023, 1, 10));
            return;
        }
        QVERIFY(prompt.calls.isEmpty());
        QVERIFY(!ds->isEditing());
        Sql r;
        r.exec(QStringLiteral("SELECT BianHao, JianDingRiQi, JianDingDanWei, SBBH, IsNoGuiDang FROM C_JianDingRiQi "
                              "WHERE JianDingDanWei IS NOT NULL"));
        QVERIFY(r.next());
        // For the typed value 2023-06-11 14:30 the expected value is 2023-06-11 00:00. Comparing
        // the full date-time, not just its date, is what proves the time was removed.
        QCOMPARE(sqlDateTime(r.value(1)), QDateTime(typed.date(), QTime(0, 0)));   // the day only
        QCOMPARE(r.value(3).toInt(), 1);
        if (add) {
            // The other instrument's record had the highest key so far, so the new record's key
            // must lie above it.
            QVERIFY(r.value(0).toInt() > other);
            // The flag has to be stored as false; a null left in the column would fail this line.
            QVERIFY(!r.value(4).isNull() && !sqlBool(r.value(4)));
        } else {
            QCOMPARE(r.value(0).toInt(), first);
        }
    }

    // Closing with a new calibration row asks its list's question: Cancel drops the row, OK stores
    // it, OK with a save the date rule refuses keeps the window open with the input.
    void closeQuestion_data()
    {
        // The seeded record is dated 2023-06-10. The typed date 2023-07-01 satisfies the date
        // rule, while 2023-06-10 itself breaks it.
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("typed");
        QTest::addColumn<bool>("closes");
        for (int b = 0; b < 2; ++b) {
            const QByteArray be = b ? "postgres: " : "sqlite: ";
            // The date is valid here on purpose, so that a missing row can only come from the
            // answer and not from the date rule.
            QTest::newRow(be + "cancel") << b << false << QDate(2023, 7, 1) << true;
            QTest::newRow(be + "ok") << b << true << QDate(2023, 7, 1) << true;
            QTest::newRow(be + "ok, refused") << b << true << QDate(2023, 6, 10) << false;
        }
    }
    void closeQuestion()
    {
        QFETCH(bool, ok);
        QFETCH(QDate, typed);
        QFETCH(bool, closes);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        calibration(1, QDateTime(QDate(2023, 6, 10), QTime(0, 0)));
        ScriptedPrompt prompt;
        WindowGuard guard;
        // A successful close may destroy the window, so it is held by a QPointer, which turns null
        // when the object goes. The grid below is a plain pointer and may be used after the close
        // only if the window stayed open.
        QPointer<TForm_EquipmentCurtain> w = open(1, 1, InstrumentDetailLists::PageJianDing);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        click(w, "RzBt_DetailAdd");
        QVERIFY(setCell(g, g->dataSet()->recNo(), "JianDingDanWei", S("省计量院")));
        QVERIFY(setCell(g, g->dataSet()->recNo(), "JianDingRiQi", QDateTime(typed, QTime(0, 0))));
        // Answers are queued in the order of the dialogs: first the question whether to save,
        // then, in the refused case, the message that follows from answering it with OK.
        prompt.form(ok);
        if (!closes)
            prompt.form(true);   // the date rule's message
        // QWidget::close() returns false when the window rejects the close event, so its result
        // can be compared directly with the expected outcome.
        QCOMPARE(w->close(), closes);
        // An object released through deleteLater() is destroyed only when its DeferredDelete event
        // is delivered. No event loop runs between these lines, so the event is delivered by hand;
        // otherwise the window could still exist at the isNull() check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // value(0) yields an empty string if no dialog came up, so that case ends as a failed
        // comparison and not as an access past the end of the list.
        QCOMPARE(prompt.texts().value(0), S("检定记录数据已更改，是/否保存？"));
        QCOMPARE(w.isNull(), closes);
        // The marker row is expected once for OK with a valid date, and not at all for Cancel or
        // for the refused save.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE JianDingDanWei IS NOT NULL")),
                 ok && closes ? 1 : 0);
        if (!closes) {
            // The data set is still inserting, so the typed row is waiting and has not been
            // dropped by the failed close.
            QCOMPARE(g->dataSet()->state(), DataSet::Insert);
            QCOMPARE(g->dataSet()->value(QStringLiteral("JianDingDanWei")).toString(), S("省计量院"));
        }
    }

    // 序号 is the instrument's highest number plus one, 1 for its first row, whatever was deleted
    // below it; another instrument's numbers do not count.
    void sequenceNumbers_data()
    {
        // The three lists share the same steps. Name is the common part of the grid's and the menu
        // actions' object names, and table is where the rows end up.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("question");
        for (int b = 0; b < 2; ++b) {
            const QByteArray be = b ? "postgres: " : "sqlite: ";
            QTest::newRow(be + "delivered documents") << b << int(InstrumentDetailLists::PageSuiJiZiLiao)
                                                      << "SuiJiZiLiao" << "C_SuiJiZiLiao" << S("确定要删除当前随机资料吗?");
            QTest::newRow(be + "accessories") << b << int(InstrumentDetailLists::PageFuJian) << "FuJian" << "C_FuJian"
                                              << S("确定要删除当前附件吗?");
            QTest::newRow(be + "maintenance") << b << int(InstrumentDetailLists::PageBaoYang) << "BaoYangJiLu"
                                              << "C_BaoYangJiLu" << S("确定要删除当前保养记录吗?");
        }
    }
    void sequenceNumbers()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, question);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        instrument(2, 1, QStringLiteral("YQ-2"));
        // If the other instrument's 7 counted, the first row added below would be numbered 8
        // instead of 1. The table name is joined into the text because SQL parameters can stand
        // for values but not for identifiers.
        Sql::execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (SBBH, XuHao) VALUES (2, 7)"));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, page);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_") + name);
        DataSet *ds = g->dataSet();
        const QString numbers = QStringLiteral("SELECT XuHao FROM ") + table + QStringLiteral(" WHERE SBBH = 1 ORDER BY XuHao");
        for (int i = 0; i < 3; ++i)
            click(w, "RzBt_DetailAdd");   // each add saves the row before
        // The second and third add store the row before them, which leaves the third row pending
        // until this explicit save.
        click(w, "RzBt_DetailSave");
        QCOMPARE(ints(numbers), QList<int>({1, 2, 3}));

        // Makes the row with the given 序号 current, queues an OK for the question and triggers the
        // menu's delete. The number must be present in the list, because the delete works on
        // whichever row is current.
        auto remove = [&](int number) {
            for (int r = 0; r < ds->recordCount(); ++r)
                if (ds->valueAt(r, QStringLiteral("XuHao")).toInt() == number)
                    selectRow(g, r);
            prompt.form(true);
            child<QAction>(w, QStringLiteral("N_Delete_") + name)->trigger();
        };
        remove(2);
        QCOMPARE(prompt.texts(), QStringList({question}));
        // With 2 deleted the list holds 1 and 3, so the next number is 3 + 1 = 4. Counting rows
        // would give 2 + 1 = 3, a duplicate, and filling the gap would give 2.
        click(w, "RzBt_DetailAdd");
        click(w, "RzBt_DetailSave");
        QCOMPARE(ints(numbers), QList<int>({1, 3, 4}));
        // Removing the two highest leaves only 1, so the next row is numbered 2. A number does
        // come back into use once nothing above it remains.
        remove(4);
        remove(3);
        // This time the row is added through the menu and not the button, so both ways are held to
        // the same numbering.
        child<QAction>(w, QStringLiteral("N_Add_") + name)->trigger();
        click(w, "RzBt_DetailSave");
        QCOMPARE(ints(numbers), QList<int>({1, 2}));
        // Rows added in these lists must have the flag filled in; not one may be left null.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE SBBH = 1 AND IsNoGuiDang IS NULL")), 0);
        QCOMPARE(ints(QStringLiteral("SELECT XuHao FROM ") + table + QStringLiteral(" WHERE SBBH = 2")), QList<int>({7}));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Deleting a calibration record takes its own files (CatalogID = its key, FileType 1) and
    // nothing else; a delete that fails leaves the files and the record. The 附件 column tells
    // which records have files.
    void calibrationDelete_data()
    {
        // The case fixes whether the row delete is made to fail; the steps up to the confirmed
        // delete are the same for both.
        TestDb::addBackends<bool>("fail", {{"", false}, {"the row delete fails", true}});
    }
    void calibrationDelete()
    {
        QFETCH(bool, fail);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        // Instrument 11 and calibration 11 share a number on purpose. A delete that matched files
        // by CatalogID alone would also take file 2, which belongs to the instrument.
        instrument(11, 1, QStringLiteral("YQ-11"));   // its key is also calibration 11's
        calibration(11, 1, QDateTime(QDate(2023, 1, 10), QTime(0, 0)));
        calibration(12, 1, QDateTime(QDate(2023, 6, 10), QTime(0, 0)));
        calibration(14, 1, QDateTime(QDate(2023, 9, 1), QTime(0, 0)));
        // Files 1 and 4 belong to calibration 11, file 3 to calibration 12, and calibration 14 has
        // none. After calibration 11 is deleted exactly files 2 and 3 must be left.
        file(1, 11, 1);
        file(2, 11, 2);   // instrument 11's file
        file(3, 12, 1);
        file(4, 11, 1);

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageJianDing);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        DataSet *ds = g->dataSet();
        // The column is looked up by field name and then pinned to index 8, the ninth place, after
        // the eight columns that the calibration lists have in common.
        const int att = g->model()->columnOf(QStringLiteral("CalFuJian"));
        QCOMPARE(att, 8);
        // The display text ends in 有 for a record with files and in 无 for one without.
        QCOMPARE(g->model()->displayText(rowOfKey(ds, 11), att), S("双击打开(有)"));
        QCOMPARE(g->model()->displayText(rowOfKey(ds, 12), att), S("双击打开(有)"));
        QCOMPARE(g->model()->displayText(rowOfKey(ds, 14), att), S("双击打开(无)"));

        selectRow(g, rowOfKey(ds, 11));
        // The first attempt is answered with Cancel, and all four files must still be there.
        prompt.form(false);
        click(w, "RzBt_DetailDelete");
        QCOMPARE(prompt.texts(), QStringList({S("确定要删除当前检定记录吗?")}));
        QCOMPARE(ints(QStringLiteral("SELECT FileID FROM JianDingRiQi_File ORDER BY FileID")), QList<int>({1, 2, 3, 4}));

        // Forgets the dialogs recorded so far, so the checks below see only those of the second
        // attempt.
        prompt.clear();
        prompt.form(true);
        if (fail) {
            // Renaming the record table makes the record's delete fail while the file table stays
            // usable. If the file deletes were not undone together with it, files 1 and 4 would be
            // missing afterwards.
            Sql::execute(QStringLiteral("ALTER TABLE C_JianDingRiQi RENAME TO C_JianDingRiQi_gone"));
            // The second answer is for the error message that follows the confirmed question.
            prompt.form(true);
        }
        child<QAction>(w, QStringLiteral("N_Delete_JianDingJiLv"))->trigger();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        if (fail) {
            QCOMPARE(prompt.texts().last(), S("删除出错!"));
            // The name has to be restored before the checks, as the query for the remaining
            // records needs the table.
            Sql::execute(QStringLiteral("ALTER TABLE C_JianDingRiQi_gone RENAME TO C_JianDingRiQi"));
            QCOMPARE(ints(QStringLiteral("SELECT FileID FROM JianDingRiQi_File ORDER BY FileID")), QList<int>({1, 2, 3, 4}));
            QCOMPARE(ints(QStringLiteral("SELECT BianHao FROM C_JianDingRiQi ORDER BY BianHao")), QList<int>({11, 12, 14}));
            // The list on screen must keep the record too, not just the table.
            QCOMPARE(ds->recordCount(), 3);
        } else {
            QCOMPARE(prompt.texts().size(), 1);
            QCOMPARE(ints(QStringLiteral("SELECT FileID FROM JianDingRiQi_File ORDER BY FileID")), QList<int>({2, 3}));
            QCOMPARE(ints(QStringLiteral("SELECT BianHao FROM C_JianDingRiQi ORDER BY BianHao")), QList<int>({12, 14}));
            QCOMPARE(ds->recordCount(), 2);
        }
    }

    // An accessory goes with its calibrations; the lower grid follows the current accessory.
    void accessoryDelete_data() { TestDb::addBackends(); }
    void accessoryDelete()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        // Accessories 21 and 22 get the sequence numbers 1 and 2, from a - 20.
        for (int a : {21, 22})
            Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, XuHao, sName) VALUES (:b, 1, :x, 'probe')"),
                         {{":b", a}, {":x", a - 20}});
        // The list of owners gives accessory 21 two calibrations and accessory 22 one, so the row
        // count of the lower grid tells which accessory it is showing.
        for (int f : {21, 21, 22})
            Sql::execute(QStringLiteral("INSERT INTO C_F_JianDingRiQi (FJBH, JianDingRiQi) VALUES (:f, :d)"),
                         {{":f", f}, {":d", QDate(2023, 6, 1)}});

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageFuJian);
        DataGrid *acc = child<DataGrid>(w, QStringLiteral("DBG_FuJian"));
        DataGrid *cal = child<DataGrid>(w, QStringLiteral("DBG_F_JianDingJiLv"));
        QCOMPARE(acc->dataSet()->recordCount(), 2);
        // The first accessory is current when the window opens, hence its two calibrations.
        QCOMPARE(cal->dataSet()->recordCount(), 2);
        selectRow(acc, 1);
        QCOMPARE(cal->dataSet()->recordCount(), 1);
        // A calibration added below the accessory is its own.
        child<QAction>(w, QStringLiteral("N_Add_F_JianDingJiLv"))->trigger();
        // 2023-01-02 is earlier than the calibration accessory 22 already has, and it is still
        // stored without a message: the date rule of the instrument's own calibrations does not
        // hold for accessories.
        QVERIFY(setCell(cal, cal->dataSet()->recNo(), "JianDingRiQi", QDate(2023, 1, 2)));
        // Moving to another accessory stores the pending calibration; there is no save click here.
        // It must be filed under 22, the accessory being left, and not under 21, the one being
        // entered.
        selectRow(acc, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_F_JianDingRiQi WHERE FJBH = 22")), 2);

        prompt.form(true);
        // The button works on the accessory list, even though the last cell typed was in the lower
        // grid. Accessory 21 is the current row at this point.
        click(w, "RzBt_DetailDelete");
        QCOMPARE(prompt.texts(), QStringList({S("确定要删除当前附件吗?")}));
        QCOMPARE(ints(QStringLiteral("SELECT BianHao FROM C_FuJian")), QList<int>({22}));
        QCOMPARE(ints(QStringLiteral("SELECT FJBH FROM C_F_JianDingRiQi")), QList<int>({22, 22}));
        // With 21 gone, accessory 22 becomes current, and the lower grid follows it without any
        // selection by the test.
        QCOMPARE(cal->dataSet()->recordCount(), 2);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Posting a repair record removes every repair request of its instrument in the post's
    // transaction: when either write fails, the record is not stored, the requests stay and the
    // input waits for the next save.
    void repairClearsRequests_data()
    {
        // The failing column names the table that is taken away during the save; when it is empty,
        // the save meets no obstacle.
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("failing");
        for (int b = 0; b < 2; ++b) {
            const QByteArray be = b ? "postgres: " : "sqlite: ";
            QTest::newRow(be + "new record") << b << false << QString();
            QTest::newRow(be + "edited record") << b << true << QString();
            QTest::newRow(be + "record write fails") << b << false << "C_WeiXiuJiLv";
            QTest::newRow(be + "request delete fails") << b << false << "T_BaoXiuJiLu";
            QTest::newRow(be + "request delete fails on an edit") << b << true << "T_BaoXiuJiLu";
        }
    }
    void repairClearsRequests()
    {
        QFETCH(bool, edit);
        QFETCH(QString, failing);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        instrument(2, 1, QStringLiteral("YQ-2"));
        Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi) VALUES (31, 1, :d)"),
                     {{":d", QDate(2023, 2, 1)}});
        // Requests 1 and 2 are for instrument 1 and request 3 is for instrument 2, so a correct
        // save leaves exactly request 3.
        for (int k : {1, 2, 3})
            Sql::execute(QStringLiteral("INSERT INTO T_BaoXiuJiLu (BianHao, Sequence, SheBeiID, SheBeiBianHao) VALUES (:k, :k2, :s, 'x')"),
                         {{":k", k}, {":k2", k}, {":s", k == 3 ? 2 : 1}});
        // Reads the table anew at each call, so the same helper serves the state after the failure
        // and the state after the success.
        auto requests = [] { return ints(QStringLiteral("SELECT BianHao FROM T_BaoXiuJiLu ORDER BY BianHao")); };

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageWeiXiu);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_WeiXiuJiLv"));
        DataSet *ds = g->dataSet();
        if (edit) {
            selectRow(g, 0);
            QVERIFY(setCell(g, 0, "WeiXiuJieGuo", S("修好")));
        } else {
            click(w, "RzBt_DetailAdd");
            QVERIFY(setCell(g, ds->recNo(), "WeiXiuRiQi", QDate(2023, 5, 5)));
            QVERIFY(setCell(g, ds->recNo(), "SunHuaiYuanYin", S("跌落")));
        }
        // The edit writes 修好 and the new record 跌落, so matching either text lets one query count
        // the result in both cases: 0 while the save has failed, 1 once it has succeeded.
        const QString results = QStringLiteral("SELECT COUNT(*) FROM C_WeiXiuJiLv WHERE SBBH = 1 AND (WeiXiuJieGuo = :r OR SunHuaiYuanYin = :c)");
        const SqlParams rp = {{":r", S("修好")}, {":c", S("跌落")}};
        if (!failing.isEmpty()) {
            // Taking away either table exercises one of the two writes. When only the request
            // table is missing, the record's own write is possible, so its absence afterwards
            // shows that it was rolled back.
            Sql::execute(QStringLiteral("ALTER TABLE ") + failing + QStringLiteral(" RENAME TO gone_table"));
            prompt.button(QMessageBox::Ok);   // the database error
            click(w, "RzBt_DetailSave");
            // The table is renamed back before anything is read, and also so that the second save
            // below can succeed.
            Sql::execute(QStringLiteral("ALTER TABLE gone_table RENAME TO ") + failing);
            QCOMPARE(prompt.calls.size(), 1);
            QCOMPARE(prompt.calls[0].icon, Prompt::Icon::Critical);
            QCOMPARE(requests(), QList<int>({1, 2, 3}));
            QCOMPARE(count(results, rp), 0);
            // Only the seeded record 31 may exist, whichever of the two writes failed.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_WeiXiuJiLv")), 1);
            // The data set is still in its insert or edit state, so the input can be saved again
            // without retyping.
            QVERIFY(ds->isEditing());
            prompt.clear();
        }
        // For the failure cases this repeats the save with the same input; for the others it is
        // the first save. From here on the expectations are the same.
        click(w, "RzBt_DetailSave");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QVERIFY(!ds->isEditing());
        QCOMPARE(requests(), QList<int>({3}));
        QCOMPARE(count(results, rp), 1);
        // An edit changes record 31 in place, so the count stays 1, while a new record makes it 2.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_WeiXiuJiLv WHERE SBBH = 1")), edit ? 1 : 2);
    }

    // A change of another field, saved, leaves the stored picture byte for byte, whether the
    // picture tab was shown or not.
    void pictureKept_data()
    {
        TestDb::addBackends<int>("page", {{"calibration tab", int(InstrumentDetailLists::PageJianDing)},
                                          {"picture tab", int(InstrumentDetailLists::PagePicture)}});
    }
    void pictureKept()
    {
        QFETCH(int, page);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        // The length 5 counts the zero byte and the four letters. Without it the array would be
        // built as a C string and end at the zero, adding nothing.
        const QByteArray stored = jpegBytes() + QByteArray("\0tail", 5);   // a re-encoding would lose the tail
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET Picture = :p, Ext = '.jpg' WHERE BianHao = 1"), {{":p", stored}});

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, page);
        QCOMPARE(w->RzPC_List()->currentIndex(), page);
        // Typing in an unrelated field puts the main record into editing, which the next line
        // checks; otherwise the save could pass by having nothing to store.
        type(child<QLineEdit>(w, QStringLiteral("DBE_XingHaoGuiGe")), QStringLiteral("UT-39"));
        QVERIFY(w->recordEditing());
        click(w, "RzBt_Save");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT XingHaoGuiGe FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral("UT-39"));
        // The comparison covers the full byte array, including the tail that is not part of the
        // encoded picture.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT Picture FROM D_YiQiSheBei WHERE BianHao = 1")).toByteArray(), stored);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT Ext FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral(".jpg"));
    }

    // A bitmap loaded through the picture tab's 导入图片 and saved with the record is stored as
    // JPEG with Ext ".jpg".
    void bitmapStoredAsJpeg_data() { TestDb::addBackends(); }
    void bitmapStoredAsJpeg()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(20, 160, 90));
        // The capital extension and the Chinese file name are part of the case: the import has to
        // cope with both.
        const QString bmp = db.baseDir() + S("/铭牌.BMP");
        QVERIFY(img.save(bmp, "BMP"));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PagePicture);
        QVERIFY(!w->recordEditing());
        // The path is queued as the answer to the file dialog that the import action opens.
        prompt.file(bmp);
        child<QAction>(w, QStringLiteral("N_ImportPicture"))->trigger();
        // Importing alone must put the record into editing; without that the save would have no
        // change to write.
        QVERIFY(w->recordEditing());
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.size(), 1);   // the file dialog only
        QVERIFY(!w->recordEditing());
        const QByteArray stored = Sql::scalar(QStringLiteral("SELECT Picture FROM D_YiQiSheBei WHERE BianHao = 1")).toByteArray();
        // JPEG data starts with these three bytes, whereas a bitmap file starts with the letters
        // BM. This proves the conversion of the content, and not merely a changed extension.
        QVERIFY(stored.startsWith(QByteArray::fromHex("FFD8FF")));
        // Only the size is compared, because JPEG is lossy and the pixel values need not come back
        // unchanged.
        QCOMPARE(QImage::fromData(stored, "JPEG").size(), QSize(64, 48));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT Ext FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral(".jpg"));
    }

    // Record dates typed with a time of day are stored as the day alone, in every list.
    void recordDatesWholeDays_data()
    {
        // Each list has a different date field, so the field is a column of its own, next to the
        // grid's name and its table.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        for (int b = 0; b < 2; ++b) {
            const QByteArray be = b ? "postgres: " : "sqlite: ";
            QTest::newRow(be + "repair") << b << int(InstrumentDetailLists::PageWeiXiu) << "WeiXiuJiLv" << "C_WeiXiuJiLv"
                                         << "WeiXiuRiQi";
            QTest::newRow(be + "maintenance") << b << int(InstrumentDetailLists::PageBaoYang) << "BaoYangJiLu"
                                              << "C_BaoYangJiLu" << "BaoYangRiQi";
            QTest::newRow(be + "stop-use") << b << int(InstrumentDetailLists::PageTingYong) << "TingYongJiLv"
                                           << "C_TingYongJiLv" << "HuiFuShiYongRiQi";
            // The name and the table differ here: the grid is GuiHuanJiLv, but its records are
            // kept in C_JieYongJiLv.
            QTest::newRow(be + "return") << b << int(InstrumentDetailLists::PageGuiHuan) << "GuiHuanJiLv"
                                         << "C_JieYongJiLv" << "GuiHuanRiQi";
        }
    }
    void recordDatesWholeDays()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, field);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, page);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_") + name);
        DataSet *ds = g->dataSet();
        // The instrument starts without rows in the table, so once one is added the query yields a
        // single value. Table and field names cannot be bound as parameters and are therefore
        // joined in.
        const QString stored = QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE SBBH = 1");

        click(w, "RzBt_DetailAdd");
        // The temporary byte array lives until the end of the full expression, so the pointer from
        // constData() stays valid for the whole setCell call. It must not be kept in a variable.
        QVERIFY(setCell(g, ds->recNo(), field.toLatin1().constData(), QDateTime(QDate(2023, 4, 5), QTime(16, 45, 10))));
        click(w, "RzBt_DetailSave");
        QVERIFY(!ds->isEditing());
        // 2023-04-05 16:45:10 has to come back as 2023-04-05 00:00.
        QCOMPARE(sqlDateTime(Sql::scalar(stored)), QDateTime(QDate(2023, 4, 5), QTime(0, 0)));

        // An edit of the date alike.
        selectRow(g, 0);
        click(w, "RzBt_DetailEdit");
        // The edit uses a different day as well as a time, so the check after it cannot pass on
        // the value left from the insert.
        QVERIFY(setCell(g, 0, field.toLatin1().constData(), QDateTime(QDate(2023, 4, 7), QTime(9, 5))));
        click(w, "RzBt_DetailSave");
        QCOMPARE(sqlDateTime(Sql::scalar(stored)), QDateTime(QDate(2023, 4, 7), QTime(0, 0)));
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // A detail grid exported: title, the record's code and name, the grid's titles, its rows
    // (none: the titles only), the footer; the list keeps its current row.
    void exportDetail_data()
    {
        // The flag picks the list as well as the content: the instrument's two repairs, or the
        // calibrations of an accessory that has none.
        TestDb::addBackends<bool>("rows", {{"repairs, two rows", true}, {"accessory calibrations, none", false}});
    }
    void exportDetail()
    {
        QFETCH(bool, rows);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        instrument(2, 1, QStringLiteral("YQ-2"));
        Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi, SunHuaiYuanYin, WeiXiuCiShu) "
                                    "VALUES (31, 1, :d, :c, 1)"),
                     {{":d", QDate(2023, 2, 1)}, {":c", S("跌落")}});
        Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi, SunHuaiYuanYin, WeiXiuCiShu) "
                                    "VALUES (32, 1, :d, :c, 2)"),
                     {{":d", QDate(2023, 8, 9)}, {":c", S("进水")}});
        // This repair belongs to the other instrument. If it were exported too, there would be
        // three data rows and the footer would move down.
        Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi) VALUES (33, 2, :d)"), {{":d", QDate(2023, 1, 1)}});
        // The accessory gives the lower list an owner, so that list is empty for want of
        // calibrations and not for want of an accessory.
        Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, XuHao, sName) VALUES (21, 1, 1, 'probe')"));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, rows ? InstrumentDetailLists::PageWeiXiu : InstrumentDetailLists::PageFuJian);
        DataGrid *g = child<DataGrid>(w, rows ? QStringLiteral("DBG_WeiXiuJiLv") : QStringLiteral("DBG_F_JianDingJiLv"));
        // The second row is selected so that the position check at the end means something; row 0
        // could also be the result of a reset.
        if (rows)
            selectRow(g, 1);
        prompt.openResult(true);
        if (rows)
            click(w, "RzBt_DetailExport");
        else
            child<QAction>(w, QStringLiteral("N_Export_F_JianDingJiLv"))->trigger();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // A single recorded call means that the export asked nothing else. Its text is the path of
        // the workbook, which is read back below.
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls[0].kind, QStringLiteral("openWith"));
        const Book s = readBook(prompt.calls[0].text);
        QVERIFY(s.ok);
        QCOMPARE(s.text("B1"), rows ? S("仪器设备维修记录") : S("附件检定记录"));
        QCOMPARE(s.text("A2"), S("统一编号：YQ-1　仪器名称：万用表"));
        // The format has no leading zeros, so 1 February 2023 would be printed as 2023-2-1.
        const QString printed = S("打印日期：") + QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyy-M-d"));
        // Sheet rows: 1 title, 2 code and name, 3 column titles, 4 and 5 the two repairs, 6 empty,
        // 7 footer. With no data the same layout closes up, leaving row 4 empty and the footer in
        // row 5.
        if (rows) {
            QCOMPARE(s.row(3, 10), QStringList({S("维修日期"), S("损坏原因"), S("使用部门"), S("使用人"), S("维修项目"),
                                                S("维修单位"), S("维修费用(元)"), S("维修结果"), S("维修次数"), S("备注")}));
            // The dates are read as date cells and not as text, and they come in the list's order,
            // record 31 before 32.
            QCOMPARE(s.dateTime("A4"), QDateTime(QDate(2023, 2, 1), QTime(0, 0)));
            QCOMPARE(s.text("B4"), S("跌落"));
            QCOMPARE(s.dateTime("A5"), QDateTime(QDate(2023, 8, 9), QTime(0, 0)));
            QCOMPARE(s.text("I5"), QStringLiteral("2"));
            QCOMPARE(s.text("A7"), S("制单员：Admin"));
            QCOMPARE(s.text("C7"), printed);
            QCOMPARE(s.maxRow, 7);
            QCOMPARE(g->dataSet()->recNo(), 1);   // the export did not move the list
        } else {
            // The titles include 附件, although listLayout() expects this grid not to show such a
            // column: for this list the export has one title more than the screen.
            QCOMPARE(s.row(3, 10), QStringList({S("检定日期"), S("检定单位"), S("检定结果"), S("检定结论"), S("检定费(元)"),
                                                S("检定证书编号"), S("检定/校准人"), S("标识发放"), S("附件"), S("备注")}));
            QCOMPARE(s.text("A5"), S("制单员：Admin"));
            QCOMPARE(s.text("C5"), printed);
            QCOMPARE(s.maxRow, 5);
        }
    }

    // Double clicks in the calibration grid: on 检定单位 the chooser, whose choice goes into the
    // row; on 附件 the row is saved first, then its files are listed.
    void doubleClicks_data() { TestDb::addBackends(); }
    void doubleClicks()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        calibration(11, 1, QDateTime(QDate(2023, 1, 10), QTime(0, 0)));
        file(1, 11, 1);
        // This entry has the same CatalogID but type 2, so it must not appear among the
        // calibration's files.
        file(2, 11, 2);
        // The chooser's table holds this single unit, so pressing its choose button can only
        // return this name.
        Sql::execute(QStringLiteral("INSERT INTO J_JianDingDanWei (MingCheng, JianMa) VALUES (:n, 'SJLY')"), {{":n", S("省计量院")}});

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageJianDing);
        w->resize(1200, 800);
        w->show();
        // The cells must be laid out on a visible window before a double click can be aimed at
        // one.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        DataSet *ds = g->dataSet();
        // The handler stands in for the user while the dialog is open: it presses the dialog's own
        // button and returns the result the dialog then has.
        prompt.dialog([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("RzBitB_Choose"))->click();
            return d->result();
        });
        doubleClickCell(g, 0, "JianDingDanWei");
        // The chosen name is only in the row's edit buffer at this point; it has not been saved
        // yet.
        QCOMPARE(ds->state(), DataSet::Edit);
        QCOMPARE(ds->value(QStringLiteral("JianDingDanWei")).toString(), S("省计量院"));
        // the chooser took the double click: no cell editor stays open
        QVERIFY(!g->view()->viewport()->findChild<QLineEdit *>());

        QString caption;
        // Starting at -1 keeps two failures apart: -1 means the list widget was not found, 0 that
        // it was found empty.
        int entries = -1;
        // The handler captures the two locals by reference, so both have to outlive the double
        // click that runs the dialog.
        prompt.dialog([&](QDialog *d) {
            caption = d->windowTitle();
            if (auto *list = d->findChild<QListWidget *>(QStringLiteral("LV_ManageFile")))
                entries = list->count();
            return int(QDialog::Rejected);
        });
        doubleClickCell(g, 0, "CalFuJian");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(caption, S("检定记录附件"));
        QCOMPARE(entries, 1);   // its own file, not the instrument's
        // Nobody pressed save: the second double click stored the unit chosen by the first one, as
        // the query below confirms.
        QVERIFY(!ds->isEditing());
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT JianDingDanWei FROM C_JianDingRiQi WHERE BianHao = 11")).toString(), S("省计量院"));
    }

    // A row is added only with privilege 202, to an instrument that has a key (and, below the
    // accessories, to an accessory that has one); new return records are filed as type 2.
    void insertGuards_data() { TestDb::addBackends(); }
    void insertGuards()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, S("电学"));
        // The second category stays without instruments and is selected at the end of the test.
        category(2, 0, S("长度"));
        instrument(1, 1, QStringLiteral("YQ-1"));
        // This account has privilege 201 but not 202, so it can open the window but may not add
        // rows.
        user(2, QStringLiteral("viewer"), {201});
        ScriptedPrompt prompt;
        {
            // The account is set before the window is opened. The inner scope ends the first guard
            // before the account changes, so the two windows do not overlap.
            SetCurrentZhangHao(QStringLiteral("viewer"));
            WindowGuard guard;
            TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageGuiHuan);
            QVERIFY(!child<QAction>(w, QStringLiteral("N_Add_GuiHuanJiLv"))->isEnabled());
            QVERIFY(!child<QAction>(w, QStringLiteral("N_Delete_GuiHuanJiLv"))->isEnabled());
            QVERIFY(child<QAction>(w, QStringLiteral("N_Export_GuiHuanJiLv"))->isEnabled());
            QVERIFY(child<DataGrid>(w, QStringLiteral("DBG_GuiHuanJiLv"))->model()->isReadOnly());
            // The disabled menu actions are only one way in. The grid's Insert key and a direct
            // call of addRow() must also be stopped, with no row and no message.
            QTest::keyClick(child<DataGrid>(w, QStringLiteral("DBG_GuiHuanJiLv"))->view(), Qt::Key_Insert);
            w->findChild<InstrumentDetailLists *>()->addRow(InstrumentDetailLists::GuiHuan);
            QVERIFY(prompt.calls.isEmpty());
            QCOMPARE(child<DataGrid>(w, QStringLiteral("DBG_GuiHuanJiLv"))->dataSet()->recordCount(), 0);
        }
        SetCurrentZhangHao(QStringLiteral("Admin"));
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageGuiHuan);
        // The grid's own insert; the row is filed under the instrument as a return record.
        DataGrid *back = child<DataGrid>(w, QStringLiteral("DBG_GuiHuanJiLv"));
        QTest::keyClick(back->view(), Qt::Key_Insert);
        QCOMPARE(back->dataSet()->state(), DataSet::Insert);
        // The list was empty, so the inserted row is row 0.
        QVERIFY(setCell(back, 0, "ZhuangTai", S("完好")));
        click(w, "RzBt_DetailSave");
        // The query asks for owner, type and typed state together, so it finds the row only if all
        // three were stored.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_JieYongJiLv WHERE SBBH = 1 AND JiLvType = 2 AND ZhuangTai = :z"),
                       {{":z", S("完好")}}),
                 1);

        // No accessory yet: its calibrations cannot be added; the calibration menu offers no
        // export or delete on an empty list.
        w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageFuJian);
        // The tab change made the accessory list current, and it has no row, so there is no key to
        // file a calibration under. The queued OK is for the message saying so.
        prompt.form(true);
        child<QAction>(w, QStringLiteral("N_Add_F_JianDingJiLv"))->trigger();
        QCOMPARE(prompt.texts(), QStringList({S("请先输入附件数据！")}));
        QMenu *calMenu = child<QMenu>(w, QStringLiteral("PopupMenu_F_JianDingJiLv"));
        // The signal is emitted by hand, so the menu brings its actions up to date without being
        // popped up, which would wait for a user.
        emit calMenu->aboutToShow();
        QVERIFY(!child<QAction>(w, QStringLiteral("N_Export_F_JianDingJiLv"))->isEnabled());
        QVERIFY(!child<QAction>(w, QStringLiteral("N_Delete_F_JianDingJiLv"))->isEnabled());

        // A category without instruments: nothing to file under.
        prompt.clear();
        TTreeUtils::SelectNodeById(w->RzTv_Catalog(), 2);
        // Key 0 stands for no current instrument.
        QCOMPARE(w->currentInstrumentKey(), 0);
        prompt.form(true);
        // The accessory tab is still open, so this would add an accessory; the count below checks
        // that none was stored.
        click(w, "RzBt_DetailAdd");
        QCOMPARE(prompt.texts(), QStringList({S("请先输入台帐数据！")}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_FuJian")), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A row added from a list's menu gets its yes/no defaults (false, not empty) and its owner;
    // the menu's delete asks the list's question and removes the row.
    void defaultsAndDeleteQuestion_data()
    {
        // The owner column is an SQL condition. Used in the count after the save, it proves that
        // the new row was filed under the right parent.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("question");
        using P = InstrumentDetailLists;
        const QStringList calibration = {"IsNoBiaoShiFaFang", "IsNoGuiDang", "IsNoJieGuoQueRen"};
        for (int b = 0; b < 2; ++b) {
            const QByteArray be = b ? "postgres: " : "sqlite: ";
            QTest::newRow(be + "calibrations") << b << int(P::PageJianDing) << "JianDingJiLv" << "C_JianDingRiQi" << "SBBH = 1"
                                               << calibration << S("确定要删除当前检定记录吗?");
            QTest::newRow(be + "repairs") << b << int(P::PageWeiXiu) << "WeiXiuJiLv" << "C_WeiXiuJiLv" << "SBBH = 1"
                                          << QStringList({"IsNoBiaoShiFaFang", "IsNoGuiDang"}) << S("确定要删除当前维修记录吗?");
            QTest::newRow(be + "interim checks") << b << int(P::PageHeCha) << "HeChaJiLu" << "C_HeChaJiLu" << "SBBH = 1"
                                                 << calibration << S("确定要删除当前核查记录吗?");
            // These rows belong to accessory 21 and not to the instrument, so their owner
            // condition is on FJBH.
            QTest::newRow(be + "accessory calibrations") << b << int(P::PageFuJian) << "F_JianDingJiLv" << "C_F_JianDingRiQi"
                                                         << "FJBH = 21" << calibration << S("确定要删除当前附件检定记录吗?");
            QTest::newRow(be + "stop-use") << b << int(P::PageTingYong) << "TingYongJiLv" << "C_TingYongJiLv" << "SBBH = 1"
                                           << QStringList({"IsNoPiFu", "IsNoGuiDang"}) << S("确定要删除当前停用记录吗?");
            QTest::newRow(be + "scrapping") << b << int(P::PageBaoFei) << "BaoFeiJiLv" << "C_BaoFeiJiLv" << "SBBH = 1"
                                            << QStringList({"IsNoPiFu", "IsNoGuiDang"}) << S("确定要删除当前报废记录吗?");
            // No flags are checked for returns. The condition includes the record type, since the
            // row must also be marked as a return.
            QTest::newRow(be + "returns") << b << int(P::PageGuiHuan) << "GuiHuanJiLv" << "C_JieYongJiLv"
                                          << "SBBH = 1 AND JiLvType = 2" << QStringList() << S("确定要删除当前归还记录吗?");
        }
    }
    void defaultsAndDeleteQuestion()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, owner);
        QFETCH(QStringList, flags);
        QFETCH(QString, question);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        // Only the accessory calibrations need this row as their owner; it is stored for all cases
        // to keep the steps the same.
        Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, XuHao, sName) VALUES (21, 1, 1, 'probe')"));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, page);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_") + name);
        child<QAction>(w, QStringLiteral("N_Add_") + name)->trigger();
        QCOMPARE(g->dataSet()->state(), DataSet::Insert);
        // The instrument's calibrations are refused without a date, so this list needs one before
        // the save. The accessory calibrations are saved without.
        if (name == QLatin1String("JianDingJiLv"))
            QVERIFY(setCell(g, 0, "JianDingRiQi", QDateTime(QDate(2023, 5, 4), QTime(0, 0))));
        click(w, "RzBt_DetailSave");
        QVERIFY(!g->dataSet()->isEditing());
        const QString where = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + owner;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*)") + where), 1);
        for (const QString &f : flags) {
            const QVariant v = Sql::scalar(QStringLiteral("SELECT ") + f + where);
            // Null and false are checked apart, because a flag left empty is the very error this
            // loop is looking for. The flag's name appears in the failure.
            QVERIFY2(!v.isNull() && !sqlBool(v), qPrintable(f));
        }

        selectRow(g, 0);
        prompt.form(true);
        child<QAction>(w, QStringLiteral("N_Delete_") + name)->trigger();
        QCOMPARE(prompt.texts(), QStringList({question}));
        // The count runs over the whole table and not just the owner's rows, so a row that merely
        // lost its owner would be noticed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
        QCOMPARE(g->dataSet()->recordCount(), 0);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // Each list's grid: the shown columns with their titles in order, whether it can be edited,
    // and its context menu (export, a separator, add and delete; the use records export only).
    void listLayout_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readOnly");
        using P = InstrumentDetailLists;
        const QString calibration = S("检定日期 检定单位 检定结果 检定结论 检定费(元) 检定证书编号 检定/校准人 标识发放");
        // An empty titles text marks the two calibration lists, whose titles are put together in
        // the loop below from the common part.
        const struct {
            int page;
            const char *name, *titles, *kind;
        } lists[] = {
            {P::PageJianDing, "JianDingJiLv", "", "检定记录"},
            {P::PageShiYong, "JieYongJiLv", "使用日期 使用部门 使用人 联系电话 归还日期 归还人 归还时状态 责任人 负责人", "使用记录"},
            {P::PageWeiXiu, "WeiXiuJiLv", "维修日期 损坏原因 使用部门 使用人 维修项目 维修单位 维修费用(元) 维修结果 维修次数 备注",
             "维修记录"},
            {P::PageBaoYang, "BaoYangJiLu", "序号 保养日期 维护保养内容 维护保养人 验收人 备注", "保养记录"},
            {P::PageHeCha, "HeChaJiLu", "核查日期 核查部门 核查结果 核查人 结果确认 是否归档 备注", "核查记录"},
            {P::PageSuiJiZiLiao, "SuiJiZiLiao", "序号 名称 数量 是否归档", "随机资料"},
            {P::PageFuJian, "FuJian", "序号 名称 型号 数量 出厂编号 生产厂家 检定周期(月) 是否归档", "主要附件"},
            {P::PageFuJian, "F_JianDingJiLv", "", "附件检定记录"},
            {P::PageTingYong, "TingYongJiLv", "申请日期 申请人 是否已批复 停用日期 恢复使用日期 备注", "停用记录"},
            {P::PageBaoFei, "BaoFeiJiLv", "申请报废日期 申请人 是否已批复 报废生效日期 是否归档 备注", "报废记录"},
            {P::PageGuiHuan, "GuiHuanJiLv", "归还人 归还日期 归还状态 归还数量 备注", "归还记录"},
        };
        for (int b = 0; b < 2; ++b) {
            for (const auto &l : lists) {
                QString titles = S(l.titles);
                // The instrument's calibrations end in 附件 and 备注, those of an accessory in 备注
                // alone. The titles contain no spaces, so a space can serve as the separator.
                if (titles.isEmpty())
                    titles = calibration + (qstrcmp(l.name, "JianDingJiLv") == 0 ? S(" 附件 备注") : S(" 备注"));
                // Use records are the one list expected to be read-only, which is derived from the
                // page instead of being stored in the table.
                QTest::addRow("%s: %s", b ? "postgres" : "sqlite", l.name)
                    << b << l.page << QString::fromLatin1(l.name) << titles << S(l.kind) << (l.page == P::PageShiYong);
            }
        }
    }
    void listLayout()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QString, titles);
        QFETCH(QString, kind);
        QFETCH(bool, readOnly);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, page);
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_") + name);
        // Both accessory grids are expected inside the same tab, so finding the grid by name is
        // not enough; it has to sit on the right page.
        QVERIFY(w->RzPC_List()->widget(page)->isAncestorOf(g));
        QStringList shown;
        // The model also has columns the view hides, so only the visible ones are collected, in
        // model order.
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->view()->isColumnHidden(c))
                shown << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(shown.join(' '), titles);
        QCOMPARE(g->model()->isReadOnly(), readOnly);
        QStringList items;
        for (QAction *a : child<QMenu>(w, QStringLiteral("PopupMenu_") + name)->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // arg() replaces each %1 in the text, so for 维修记录 the result is "导出维修记录 - 新增维修记录 删除维修记录".
        // The read-only list has the first item alone.
        QCOMPARE(items.join(' '), readOnly ? S("导出") + kind : S("导出%1 - 新增%1 删除%1").arg(kind));
        if (name == QLatin1String("FuJian")) {
            // The accessories take the upper half of the tab again whenever the tab is resized.
            auto *split = child<QSplitter>(w, QStringLiteral("Splitter_FuJian"));
            w->resize(1200, 800);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            for (int height : {800, 1000}) {
                split->setSizes({40, 400});   // as if the splitter had been dragged
                w->resize(1200, height);
                // The layout may settle only while events are processed, so the check is retried
                // for a while. One pixel of difference is allowed, as an odd height cannot be
                // halved: 501 gives 251 and 250.
                QTRY_VERIFY(qAbs(split->sizes().value(0) - split->sizes().value(1)) <= 1);
                // Two halves of zero height would also be equal, so the size itself is checked
                // too.
                QVERIFY(split->sizes().value(0) > 0);
            }
        }
        QVERIFY(prompt.calls.isEmpty());
    }

    // The detail lists keep their own order: the calibrations newest first, the others as
    // entered; a title click neither re-reads nor re-orders them.
    void fixedOrder_data() { TestDb::addBackends(); }
    void fixedOrder()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("YQ-1"));
        instrument(2, 1, QStringLiteral("YQ-2"));
        // Keys and dates disagree on purpose: by entry the order is 31, 32, 33, by date it would
        // be 32, 33, 31. A sort by date would therefore show up at once.
        const QList<QPair<int, QDate>> repairs = {{31, QDate(2023, 3, 1)}, {32, QDate(2023, 1, 1)}, {33, QDate(2023, 2, 1)}};
        for (const auto &r : repairs)
            Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi) VALUES (:b, 1, :d)"),
                         {{":b", r.first}, {":d", r.second}});
        // The oldest repair of all belongs to the other instrument and must not appear in the
        // list.
        Sql::execute(QStringLiteral("INSERT INTO C_WeiXiuJiLv (BianHao, SBBH, WeiXiuRiQi) VALUES (34, 2, :d)"), {{":d", QDate(2022, 1, 1)}});
        const int older = calibration(1, QDateTime(QDate(2023, 1, 10), QTime(0, 0)));
        const int newer = calibration(1, QDateTime(QDate(2023, 6, 10), QTime(0, 0)));

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageWeiXiu);
        // Reads the keys in display order, so a single comparison covers both which rows are there
        // and how they are sorted.
        auto keys = [](DataGrid *g) {
            QList<int> k;
            for (int r = 0; r < g->dataSet()->recordCount(); ++r)
                k << g->dataSet()->valueAt(r, QStringLiteral("BianHao")).toInt();
            return k;
        };
        DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_WeiXiuJiLv"));
        QCOMPARE(keys(g), QList<int>({31, 32, 33}));
        // The header's signal is emitted directly in place of a mouse click, with the date column,
        // the one whose order would differ.
        emit g->view()->horizontalHeader()->sectionClicked(g->model()->columnOf(QStringLiteral("WeiXiuRiQi")));
        QCOMPARE(keys(g), QList<int>({31, 32, 33}));
        // The header must not show a sort mark either, since the rows were not sorted.
        QCOMPARE(g->sortMarker(), DataGrid::SortMarker::None);

        DataGrid *cal = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
        // The calibration tab has not been opened, yet its grid can already be read. Newest first
        // is the reverse of the order of entry here, so the list cannot simply be showing the rows
        // as stored.
        QCOMPARE(keys(cal), QList<int>({newer, older}));
        emit cal->view()->horizontalHeader()->sectionClicked(cal->model()->columnOf(QStringLiteral("JianDingRiQi")));
        QCOMPARE(keys(cal), QList<int>({newer, older}));
        QVERIFY(prompt.calls.isEmpty());
    }
};

// QTEST_MAIN supplies main() with an application object, which the widgets need. The moc output is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestEquipmentDetails)
#include "tst_equipmentdetails.moc"
