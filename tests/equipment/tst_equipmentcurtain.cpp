/*
 * Drives the register window TForm_EquipmentCurtain through its buttons, boxes, grid, tree and
 * public methods, then compares what the window shows with what plain SQL reads from the tables. A
 * slot named like another plus _data supplies that test's rows, and init() runs before each row.
 * The usual order is database, seed rows, ScriptedPrompt, WindowGuard, open(), then the user's
 * steps; an expected message needs its answer queued before the step that raises it. Tests share
 * program-wide state: the MDI area and the open flag, which init() resets, and the splitter's
 * place, which it does not.
 */
#include "EquipmentFixture.h"
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "app/Openers.h"
#include "common/Base_Frm.h"
#include "common/DictionaryNotifier.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/InstrumentPicture.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TreeLookupCombo.h"
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The main window's area, shown (at the given size) and handed to the openers while it lives.
void typeDate(QLineEdit *box, const QString &digits)
{
    // Selecting everything and pressing Backspace blanks the box, and the cursor goes back to 0 so
    // the digits fill it from the left: "20230515" is taken as 2023-05-15. Return finishes the
    // entry, so a caller can look at the result or at a refusal straight away.
    // calibrationDateBox() repeats these steps without Return where the entry must stay
    // unfinished.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    box->setCursorPosition(0);
    QTest::keyClicks(box, digits);
    QTest::keyClick(box, Qt::Key_Return);
}

// Id 0 is the root. The selection can be turned down: when the edited record cannot be saved, the
// tree stays on its former node, so a test that expects a move has to check the current item or
// the list.
void selectNode(TForm_EquipmentCurtain *w, int id) { TTreeUtils::SelectNodeById(w->RzTv_Catalog(), id); }

// The keys come back sorted by number, whatever order the list shows, so this compares membership
// and not order. Tests about order read the data set row by row themselves. An empty list gives an
// empty result.
QList<int> listedKeys(TForm_EquipmentCurtain *w)
{
    QList<int> keys;
    DataSet *ds = w->ADOD_EquipmentCurtain();
    for (int r = 0; r < ds->recordCount(); ++r)
        keys << ds->valueAt(r, QStringLiteral("BianHao")).toInt();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The record count stands under the name column, for example "2 条记录"; the column of the codes
// carries the caption 合计 in the same footer.
QString footer(TForm_EquipmentCurtain *w) { return w->DBG_List()->footerText(QStringLiteral("SheBeiMingCheng")); }
}

// The class holds no data: database, prompt and window guard are locals of each test. The guard is
// declared after the prompt and after a ShownMdiArea where there is one, so it is destroyed before
// them; keep that order when adding a test.
class TestEquipmentCurtain : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A failed QVERIFY or QCOMPARE returns from the test at once, so the former test may have
        // stopped with a window still counted as open. Both globals are put back here, and tests
        // that need an MDI area create their own ShownMdiArea afterwards.
        SetMdiArea(nullptr);
        YiQiTaiZhangOpen = false;
    }

    // 增加 in category 7, highest key 41: the row is stored at once with its defaults.
    void addStoresRowAtOnce_data() { TestDb::addBackends(); }
    void addStoresRowAtOnce()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        category(7, 0, QStringLiteral("长度"));
        // The highest key belongs to category 1 while the row is added in category 7. The new key
        // must therefore be 41 + 1 = 42, counted over the whole table; the highest key within
        // category 7 would have given 4.
        instrument(41, 1, QStringLiteral("A-41"));
        instrument(3, 7, QStringLiteral("L-3"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(w);
        QVERIFY(YiQiTaiZhangOpen);
        selectNode(w, 7);
        QCOMPARE(listedKeys(w), QList<int>({3}));
        // Starting from the list page makes the jump back to the record page visible: the test
        // later expects page index 0 after the button was clicked.
        w->RzPageControl()->setCurrentIndex(1);
        click(w, "RzBt_Add");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));

        Sql q;
        // Read with a separate query and before any click on save, so a row found here was stored
        // by the add button itself.
        q.exec(QStringLiteral("SELECT CatalogID, LuRuYuan, JiLiang, IsNoInfoCar, IsNoCheck, LuRuRiQi, XiaCiJianDingRiQi, "
                              "SheBeiBianHao, SheBeiMingCheng FROM D_YiQiSheBei WHERE BianHao = 42"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Admin"));
        QVERIFY(sqlBool(q.value(2)));
        // Null is tested apart from the value, so a flag that was left without its default cannot
        // pass as a stored false.
        QVERIFY(!q.value(3).isNull() && !sqlBool(q.value(3)));
        QVERIFY(!q.value(4).isNull() && !sqlBool(q.value(4)));
        // The entry date is stored as today with the time 00:00, without the hour at which the row
        // was added.
        QCOMPARE(sqlDateTime(q.value(5)), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QVERIFY(q.value(6).isNull());
        QVERIFY(q.value(7).toString().isEmpty());
        QVERIFY(q.value(8).toString().isEmpty());

        // The new row is current, in the list, on the record page.
        QCOMPARE(w->currentInstrumentKey(), 42);
        QCOMPARE(listedKeys(w), QList<int>({3, 42}));
        QCOMPARE(footer(w), QStringLiteral("2 条记录"));
        QCOMPARE(w->RzPageControl()->currentIndex(), 0);
        QCOMPARE(w->RzPageControl()->tabText(0), QStringLiteral(" 输入数据 "));
        // The row is already in the table, so the record is not in the editing state although code
        // and name are still empty. The checks for an empty code or name come with the save of an
        // edited row.
        QVERIFY(!w->recordEditing());

        // Filled in and saved as an edited row; closing right after a new 增加 leaves that row too.
        type(child<QLineEdit>(w, "DBE_SheBeiBianHao"), QStringLiteral("L-42"));
        type(child<QComboBox>(w, "DBCB_SheBeiMingCheng")->lineEdit(), QStringLiteral("游标卡尺"));
        click(w, "RzBt_Save");
        // Looking the name up by the new code proves that both typed values ended in the same row.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SheBeiMingCheng FROM D_YiQiSheBei WHERE SheBeiBianHao = 'L-42'")).toString(),
                 QStringLiteral("游标卡尺"));
        // This second add must take key 43, one above the row just saved. Leaving at once raises
        // no question, because a freshly added row has no unsaved input, and the row stays in
        // category 7 with its empty code.
        click(w, "RzBt_Add");
        click(w, "RzBt_Exit");
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = 43 AND CatalogID = 7")), 1);
        QVERIFY(!YiQiTaiZhangOpen);
    }

    // On the root the row goes to the first category; a root without categories adds nothing.
    void addOnRoot_data() { TestDb::addBackends(); }
    void addOnRoot()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        ScriptedPrompt prompt;
        {
            // The inner block ends this guard before the categories are written. The second half
            // then has a guard and an open() of its own, with categories 5 and 6 present from the
            // start.
            WindowGuard guard;
            TForm_EquipmentCurtain *w = open();
            prompt.form(true);
            click(w, "RzBt_Add");
            QCOMPARE(prompt.texts(), QStringList({QStringLiteral("请右击目录树增加仪器类别！")}));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")), 0);
        }
        category(5, 0, QStringLiteral("压力"));
        category(6, 0, QStringLiteral("温度"));
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // The register opens on the first category below the root, so the root has to be selected
        // by hand; otherwise the row would go to category 5 simply because that node was current.
        selectNode(w, 0);
        click(w, "RzBt_Add");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = 1 AND CatalogID = 5")), 1);
        // Besides storing the row under 5, the first of the two categories, the add moves the tree
        // from the root to that category, where the new row is listed.
        QCOMPARE(NodeData(w->RzTv_Catalog()->currentItem()).Id, 5);
    }

    // The checks of an edited row: code and name given; a changed code must be free, an unchanged
    // one is not tested (two rows that already share a code both still save).
    void checksOnSave_data()
    {
        // Each row names one box, the text typed into it and the message expected on save. An
        // empty message means that the save has to go through without a prompt.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? "postgres" : "sqlite";
            QTest::newRow(qPrintable(be + ": empty code")) << b << "DBE_SheBeiBianHao" << "  " << "统一编号不能为空！";
            QTest::newRow(qPrintable(be + ": empty name")) << b << "DBCB_SheBeiMingCheng" << " " << "仪器名称不能为空！";
            QTest::newRow(qPrintable(be + ": code taken")) << b << "DBE_SheBeiBianHao" << "B-2" << "该统一编号已存在,请重新输入!";
            QTest::newRow(qPrintable(be + ": code free")) << b << "DBE_SheBeiBianHao" << "C-9" << "";
            // This row edits the model box and leaves the code A-1 alone, which row 3 carries too.
            // If the code were tested on every save, row 3 would be found and an unrelated edit of
            // row 1 would be refused.
            QTest::newRow(qPrintable(be + ": shared code kept")) << b << "DBE_XingHaoGuiGe" << "DM-1" << "";
        }
    }
    void checksOnSave()
    {
        QFETCH(QString, editor);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        instrument(2, 1, QStringLiteral("B-2"));
        // An older database whose rows already share a code has no unique index on the codes.
        Sql::execute(QStringLiteral("DROP INDEX ux_D_YiQiSheBei_Code"));
        instrument(3, 1, QStringLiteral("A-1"));   // shares the code of row 1
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // Rows 1 and 3 have the same code, so the test makes sure that row 1 is the current one;
        // the later queries look at BianHao = 1.
        QCOMPARE(w->ADOD_EquipmentCurtain()->value(QStringLiteral("BianHao")).toInt(), 1);
        // The typing is done while the list page is in front, so that a refused save has to bring
        // the record page back by itself.
        w->RzPageControl()->setCurrentIndex(1);
        QWidget *box = w->findChild<QWidget *>(editor);
        // The table names line edits as well as combo boxes. The cast gives null for a combo box,
        // and then its inner line edit receives the text; a new row has to name one of these two
        // kinds.
        auto *line = qobject_cast<QLineEdit *>(box);
        type(line ? line : qobject_cast<QComboBox *>(box)->lineEdit(), text);
        if (!message.isEmpty())
            prompt.form(true);
        click(w, "RzBt_Save");
        if (message.isEmpty()) {
            QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
            QVERIFY(!w->recordEditing());
            // Row 2 still owns its code alone after an accepted save: the edit went to row 1 and
            // did not touch its neighbour.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE SheBeiBianHao = 'B-2'")), 1);
            return;
        }
        QCOMPARE(prompt.texts(), QStringList({message}));
        QCOMPARE(prompt.calls.first().formKind, 1);
        // The input stays, unsaved, on the record page.
        QVERIFY(w->recordEditing());
        QCOMPARE(w->RzPageControl()->currentIndex(), 0);
        // Code and name are both read back, whichever of the two was edited, so a refusal that
        // still wrote one of them would be noticed.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SheBeiBianHao FROM D_YiQiSheBei WHERE BianHao = 1")).toString(),
                 QStringLiteral("A-1"));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SheBeiMingCheng FROM D_YiQiSheBei WHERE BianHao = 1")).toString(),
                 QStringLiteral("万用表"));
    }

    // Once saved, the row's own new code is not "another row's" code.
    void savedCodeIsOwn_data() { TestDb::addBackends(); }
    void savedCodeIsOwn()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        type(child<QLineEdit>(w, "DBE_SheBeiBianHao"), QStringLiteral("A-7"));
        click(w, "RzBt_Save");
        // The second save changes only the measuring range. By now the code on record is A-7, so
        // it counts as unchanged; if it were still compared with the A-1 loaded at the start, the
        // test for a free code would run and find this very row.
        type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~20A"));
        click(w, "RzBt_Save");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE SheBeiBianHao = 'A-7' AND LiangCheng = '0~20A'")), 1);
    }

    // A cell typed into the list is saved through the record when the grid row is left.
    void gridEditSaved_data() { TestDb::addBackends(); }
    void gridEditSaved()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        instrument(2, 1, QStringLiteral("A-2"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        DataSetModel *m = w->DBG_List()->model();
        // Writing through the model does what finishing a cell editor does: the value reaches the
        // record, which goes into the editing state. Nothing is in the table until the current row
        // changes.
        QVERIFY(m->setData(m->index(0, m->columnOf(QStringLiteral("XingHaoGuiGe"))), QStringLiteral("UT-39")));
        QVERIFY(w->recordEditing());
        w->DBG_List()->view()->setCurrentIndex(m->index(1, 0));
        QCOMPARE(w->currentInstrumentKey(), 2);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT XingHaoGuiGe FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral("UT-39"));
        // Emptying the code in the grid is refused as on the record page, and the grid row stays.
        prompt.form(true);
        QVERIFY(m->setData(m->index(1, m->columnOf(QStringLiteral("SheBeiBianHao"))), QString()));
        // Moving from row 2 to row 1 triggers the save, the empty code is refused, and the current
        // key has to be 2 still. Had the grid moved on, the rejected input would belong to a row
        // that is no longer shown.
        w->DBG_List()->view()->setCurrentIndex(m->index(0, 0));
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("统一编号不能为空！")}));
        QCOMPARE(w->currentInstrumentKey(), 2);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Delete: the question, then every detail record, file and picture of the instrument in one
    // transaction; the other instrument and the registration lines stay. A failing statement
    // deletes nothing.
    void cascadeDelete_data()
    {
        // Both variants run the same steps; fail decides whether one of the delete statements is
        // made to break.
        TestDb::addBackends<bool>("fail", {{"", false}, {"a statement fails", true}});
    }
    void cascadeDelete()
    {
        QFETCH(bool, fail);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        // These seven detail tables point to the instrument by SBBH, and a row with nothing but
        // that column is enough for the test. The tables that need keys or dates of their own are
        // filled one by one below.
        const QStringList kinds = {"C_JieYongJiLv", "C_BaoYangJiLu", "C_HeChaJiLu", "C_SuiJiZiLiao",
                                   "C_WeiXiuJiLv", "C_TingYongJiLv", "C_BaoFeiJiLv"};
        // The offsets keep the keys apart. Instrument 1 gets calibration 11, accessory 21 and
        // files 101 and 201; instrument 2 gets 12, 22, 102 and 202. A delete that used the wrong
        // key would then show as missing rows of instrument 2 or leftover rows of instrument 1.
        for (int k : {1, 2}) {
            instrument(k, 1, QStringLiteral("YQ-%1").arg(k));
            Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi) VALUES (:b, :s, :d)"),
                         {{":b", 10 + k}, {":s", k}, {":d", QDate(2023, 5, 15)}});
            Sql::execute(QStringLiteral("INSERT INTO C_FuJian (BianHao, SBBH, XuHao, sName) VALUES (:b, :s, 1, 'probe')"),
                         {{":b", 20 + k}, {":s", k}});
            // The accessory's calibration dates hang on the accessory's key in FJBH and do not
            // carry the instrument's key. They can be found only by way of C_FuJian, so they have
            // to be dealt with while the accessories are still known.
            Sql::execute(QStringLiteral("INSERT INTO C_F_JianDingRiQi (FJBH, JianDingRiQi) VALUES (:f, :d)"),
                         {{":f", 20 + k}, {":d", QDate(2023, 6, 1)}});
            for (const QString &t : kinds)
                Sql::execute(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (SBBH) VALUES (:s)"), {{":s", k}});
            // A file of the calibration record and a picture file of the instrument.
            Sql::execute(QStringLiteral("INSERT INTO JianDingRiQi_File (FileID, CatalogID, FileType, FileName) VALUES (:f, :c, 1, 'c.pdf')"),
                         {{":f", 100 + k}, {":c", 10 + k}});
            // CatalogID means different things in this table: with FileType 1 it is the key of the
            // calibration record (11 for instrument 1), with FileType 2 the key of the instrument
            // (1). A delete by CatalogID alone would mix the two up.
            Sql::execute(QStringLiteral("INSERT INTO JianDingRiQi_File (FileID, CatalogID, FileType, FileName) VALUES (:f, :c, 2, 'p.jpg')"),
                         {{":f", 200 + k}, {":c", k}});
        }
        Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (ChuRuKuDengJiID, DengJiNum) VALUES (1, 'CK-1')"));
        // This line refers to instrument 1 but belongs to the lending registration. It must still
        // be there after the delete.
        Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, YiQiZhuangTai) "
                                    "VALUES (1, 1, :d, 1)"), {{":d", QDate(2023, 1, 2)}});
        // Adds up what is left of one instrument in the tables concerned. Files are counted by
        // FileID and not by their link, so a file row would still be counted after its calibration
        // record had gone.
        auto rowsOf = [&](int k) {
            int n = count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = :k"), {{":k", k}})
                    + count(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE SBBH = :k"), {{":k", k}})
                    + count(QStringLiteral("SELECT COUNT(*) FROM C_FuJian WHERE SBBH = :k"), {{":k", k}})
                    + count(QStringLiteral("SELECT COUNT(*) FROM C_F_JianDingRiQi WHERE FJBH = :f"), {{":f", 20 + k}})
                    + count(QStringLiteral("SELECT COUNT(*) FROM JianDingRiQi_File WHERE FileID IN (:a, :b)"), {{":a", 100 + k}, {":b", 200 + k}});
            for (const QString &t : kinds)
                n += count(QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE SBBH = :k"), {{":k", k}});
            return n;
        };
        // One instrument, one calibration, one accessory, one accessory date, two files and seven
        // detail rows make 13, the number the later checks use for an untouched instrument.
        QCOMPARE(rowsOf(1), 1 + 1 + 1 + 1 + 2 + 7);

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QCOMPARE(w->currentInstrumentKey(), 1);
        // The first round answers no: the question has to name the code YQ-1 and nothing may be
        // deleted.
        prompt.form(false);
        click(w, "RzBt_Delete");
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("确定要删除统一编号为: \rYQ-1 的记录吗?")}));
        QCOMPARE(rowsOf(1), 13);

        // The texts of the first round are dropped so that the count of messages after the second
        // delete starts from zero.
        prompt.clear();
        prompt.form(true);
        // Typed but not saved, into the record and a new repair row: dropped with the row, kept
        // when nothing was deleted.
        w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PageWeiXiu);
        click(w, "RzBt_DetailAdd");
        DataSet *repairs = w->findChild<DataSet *>(QStringLiteral("DSet_WeiXiuJiLv"));
        QCOMPARE(repairs->state(), DataSet::Insert);
        // Now two inputs are pending, a new repair row and a changed keeper in the record. The
        // delete must neither store them first nor, if it fails, lose them.
        type(child<QLineEdit>(w, "DBE_BaoGuanRen"), QStringLiteral("张伟"));
        if (fail) {
            // The scrapping records, the last detail kind, cannot be deleted.
            Sql::execute(QStringLiteral("ALTER TABLE C_BaoFeiJiLv RENAME TO C_BaoFeiJiLv_gone"));
            // A second answer is queued behind the one for the question, since a failing delete
            // also reports "删除出错!". With the table renamed its delete statement breaks, and
            // whatever had been deleted before it must come back.
            prompt.form(true);
        }
        w->action(QStringLiteral("N_DeleteRecord"))->trigger();
        if (fail) {
            QCOMPARE(prompt.texts().last(), QStringLiteral("删除出错!"));
            // The table gets its name back before the count, because rowsOf() reads it as well.
            Sql::execute(QStringLiteral("ALTER TABLE C_BaoFeiJiLv_gone RENAME TO C_BaoFeiJiLv"));
            QCOMPARE(rowsOf(1), 13);
            QCOMPARE(listedKeys(w), QList<int>({1, 2}));
            // After a failure the window looks as it did before: the record is still being edited
            // with the typed keeper, and the repair row is still an unsaved insert.
            QVERIFY(w->recordEditing());
            QCOMPARE(child<QLineEdit>(w, "DBE_BaoGuanRen")->text(), QStringLiteral("张伟"));
            QCOMPARE(repairs->state(), DataSet::Insert);
        } else {
            QCOMPARE(prompt.texts().size(), 1);
            QCOMPARE(rowsOf(1), 0);
            QCOMPARE(listedKeys(w), QList<int>({2}));
            QCOMPARE(w->currentInstrumentKey(), 2);
            QVERIFY(!w->recordEditing());
        }
        QCOMPARE(rowsOf(2), 13);
        // Checked for both variants: the typed keeper must not have reached the table, neither by
        // a save ahead of the delete nor by one after the failure.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BaoGuanRen IS NOT NULL")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = 1")), 1);
    }

    // A node lists its own instruments and those of every node below it; the root adds those
    // filed directly under it (CatalogID 0); a NULL category is in no list.
    void categoryFilter_data()
    {
        // ids holds the expected category ids in the order in which the window reports them, keys
        // the expected instruments in ascending order.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("node");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("keys");
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? "postgres" : "sqlite";
            // The root's ids run down each branch before the next begins: 0, then 1 with 11 and 12
            // below it, then 2 and 3. Keys 1 to 5 follow from that; instrument 6 has a NULL
            // category and is missing even here.
            QTest::newRow(qPrintable(be + ": root")) << b << 0 << QList<int>({0, 1, 11, 12, 2, 3}) << QList<int>({1, 2, 3, 4, 5});
            QTest::newRow(qPrintable(be + ": top")) << b << 1 << QList<int>({1, 11, 12}) << QList<int>({2, 3, 4});
            QTest::newRow(qPrintable(be + ": leaf")) << b << 12 << QList<int>({12}) << QList<int>({4});
            QTest::newRow(qPrintable(be + ": empty")) << b << 3 << QList<int>({3}) << QList<int>();
        }
    }
    void categoryFilter()
    {
        QFETCH(int, node);
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, keys);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        // Three levels are needed to tell a full descent from one step down: 12 lies below 11,
        // which lies below 1. Node 1 has to list instrument 4 of category 12 along with
        // instruments 2 and 3.
        category(11, 1, QStringLiteral("万用表"));
        category(12, 11, QStringLiteral("数字万用表"));
        category(2, 0, QStringLiteral("长度"));
        category(3, 0, QStringLiteral("光学"));
        instrument(1, 0, QStringLiteral("R-1"));
        instrument(2, 1, QStringLiteral("T-2"));
        instrument(3, 11, QStringLiteral("M-3"));
        instrument(4, 12, QStringLiteral("D-4"));
        instrument(5, 2, QStringLiteral("L-5"));
        instrument(6, QVariant(), QStringLiteral("N-6"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // Opened on the first category below the root.
        QCOMPARE(NodeData(w->RzTv_Catalog()->currentItem()).Id, 1);
        selectNode(w, node);
        QCOMPARE(w->listedCatalogIds(), ids);
        QCOMPARE(listedKeys(w), keys);
        QCOMPARE(footer(w), QStringLiteral("%1 条记录").arg(keys.size()));
        // Only a category below the root that lists nothing can be deleted from the menu.
        w->updateTreeMenu();
        // The menu is not opened in this test, so its state is brought up to date by the call
        // before. Of the four nodes only 3 may be deleted: the root is excluded, and 1 and 12 list
        // instruments.
        QCOMPARE(w->action(QStringLiteral("N_DeleteCatalog"))->isEnabled(), node != 0 && keys.isEmpty());
        QCOMPARE(w->action(QStringLiteral("N_RenameCatalog"))->isEnabled(), node != 0);
        QVERIFY(prompt.calls.isEmpty());
    }

    // A tree click whose save fails keeps the list and the selection.
    void treeClickFailedSave_data() { TestDb::addBackends(); }
    void treeClickFailedSave()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        category(2, 0, QStringLiteral("长度"));
        instrument(1, 1, QStringLiteral("A-1"));
        instrument(2, 2, QStringLiteral("L-2"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // An empty code is the simplest input that cannot be saved. Choosing another node saves
        // the edited record first, so this blocks the change.
        type(child<QLineEdit>(w, "DBE_SheBeiBianHao"), QString());
        prompt.form(true);
        selectNode(w, 2);
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("统一编号不能为空！")}));
        // The tree has to return to node 1. A tree on 2 above a list of category 1 would leave the
        // user with a selection that does not match the rows.
        QCOMPARE(NodeData(w->RzTv_Catalog()->currentItem()).Id, 1);
        QCOMPARE(listedKeys(w), QList<int>({1}));
        QVERIFY(w->recordEditing());
        // Put right, the next click saves and lists.
        type(child<QLineEdit>(w, "DBE_SheBeiBianHao"), QStringLiteral("A-9"));
        // No further answer is queued: with a valid code the same step stores A-9 and lists
        // category 2 without a message.
        selectNode(w, 2);
        QCOMPARE(listedKeys(w), QList<int>({2}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE SheBeiBianHao = 'A-9'")), 1);
    }

    // The same record key only brings the window to the front; another key replaces the window
    // and positions the new one on its category, record and detail page, after the save question.
    void openerReuseReplace_data() { TestDb::addBackends(); }
    void openerReuseReplace()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        category(2, 0, QStringLiteral("长度"));
        instrument(1, 1, QStringLiteral("A-1"));
        instrument(5, 2, QStringLiteral("L-5"));
        instrument(6, 2, QStringLiteral("L-6"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        // The main menu's item 仪器设备台帐.
        Openers::registerAll();
        QVERIFY(Openers::run(QStringLiteral("OpenEquipmentRegister"), nullptr));
        // The pointer turns null by itself when the window is deleted, which lets the test see
        // later that the replaced window is really gone.
        QPointer<TForm_EquipmentCurtain> first = Form_EquipmentCurtain();
        QVERIFY(first);
        // The main menu opens the register without naming a record, and the pack keeps -1 for
        // that. A later open() without a key therefore counts as the same request.
        QCOMPARE(EquipmentRegisterPack().recordKey, -1);
        // The window is moved away from its opening state, to category 2 and detail page 2. If
        // open() built or repositioned a window, these settings would be lost.
        selectNode(first, 2);
        first->RzPC_List()->setCurrentIndex(2);
        QCOMPARE(open(), first.data());
        QCOMPARE(NodeData(first->RzTv_Catalog()->currentItem()).Id, 2);
        QCOMPARE(first->RzPC_List()->currentIndex(), 2);

        // L-5 is the current record of category 2, being the first by code. The unsaved range
        // makes the coming replacement ask before the window goes.
        type(child<QLineEdit>(first, "DBE_LiangCheng"), QStringLiteral("0~150mm"));
        prompt.form(true);
        // Record 6 in category 2 with detail page 3 differs from the -1 held so far, so the old
        // window is closed after its question and a new one is positioned by these three values.
        TForm_EquipmentCurtain *second = open(6, 2, 3);
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("数据已更改，是/否保存？")}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = 5 AND LiangCheng = '0~150mm'")), 1);
        QVERIFY(first.isNull());
        QVERIFY(second);
        QCOMPARE(EquipmentRegisterPack().recordKey, 6);
        QCOMPARE(NodeData(second->RzTv_Catalog()->currentItem()).Id, 2);
        QCOMPARE(second->currentInstrumentKey(), 6);
        QCOMPARE(second->RzPC_List()->currentIndex(), 3);
        QCOMPARE(second->RzPC_List()->tabText(3), QStringLiteral("保养记录"));
        // Closing a register clears this flag, as closeQuestion() shows. During a replacement the
        // old window closes too, so the flag has to be true again once the new one stands.
        QVERIFY(YiQiTaiZhangOpen);
        QCOMPARE(open(6), second);
    }

    // Closing asks about unsaved changes: OK saves, Cancel drops; the flag is cleared.
    void closeQuestion_data()
    {
        TestDb::addBackends<bool>("ok", {{"ok", true}, {"cancel", false}});
    }
    void closeQuestion()
    {
        QFETCH(bool, ok);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        // Held by QPointer because the window is deleted within the test and the check on it
        // afterwards must not touch freed memory.
        QPointer<TForm_EquipmentCurtain> w = open();
        type(child<QLineEdit>(w, "DBE_BaoGuanRen"), QStringLiteral("张伟"));
        prompt.form(ok);
        QVERIFY(w->close());
        // The deletion of a closed window may be waiting as a DeferredDelete event. Such events
        // are not run by simply going on in the test, so they are sent here before the pointer is
        // looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("数据已更改，是/否保存？")}));
        // The window closes with either answer. OK leaves one row with the typed keeper, Cancel
        // none.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BaoGuanRen = :p"), {{":p", QStringLiteral("张伟")}}), ok ? 1 : 0);
        QVERIFY(!YiQiTaiZhangOpen);
    }

    // Without 202 every change path is closed, the actions themselves refuse; without 203 the
    // last calibration date is read only. A re-login applies the new account's rights at once.
    void privileges_data() { TestDb::addBackends(); }
    void privileges()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        category(2, 0, QStringLiteral("长度"));
        instrument(1, 1, QStringLiteral("A-1"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JieYongRen = '赵磊' WHERE BianHao = 1"));
        // Three accounts are used in turn: viewer has no 202, editor has 202 but no 203, and
        // Admin, for whom no rights are entered here, may do everything the test tries.
        user(2, QStringLiteral("viewer"), {201});
        user(3, QStringLiteral("editor"), {201, 202});
        SetCurrentZhangHao(QStringLiteral("viewer"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(!w->mayEdit());
        for (const char *b : {"RzBt_Add", "RzBt_Save", "RzBt_Cancel", "RzBt_Delete", "Bt_Choose_SheBeiMingCheng"})
            QVERIFY2(!child<QPushButton>(w, b)->isEnabled(), b);
        QVERIFY(!w->action(QStringLiteral("N_DeleteRecord"))->isEnabled());
        QVERIFY(!w->action(QStringLiteral("N_AddCatalog"))->isEnabled());
        QVERIFY(child<QLineEdit>(w, "DBE_SheBeiBianHao")->isReadOnly());
        QVERIFY(child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit()->isReadOnly());
        QVERIFY(!child<QComboBox>(w, "DBCB_SheBeiZhuangTai")->isEnabled());
        QVERIFY(w->ADOD_EquipmentCurtain()->field(QStringLiteral("SheBeiMingCheng")).readOnly);
        // isHidden() tells whether the panel itself was hidden. isVisible() would be false as well
        // when merely a parent or the tab page is not shown, and would prove nothing.
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("Panel_DetailButtons"))->isHidden());
        // The actions refuse on their own.
        w->addRecord();
        // Called directly, past the disabled buttons and menu entries. No answer is queued, so a
        // question raised here would show up in the prompt's calls below.
        w->deleteRecord();
        w->addCatalog(false);
        // With the right to edit, this key empties the borrower, as borrowerAndLookups() shows.
        // Here the value must survive.
        QTest::keyClick(child<QComboBox>(w, "DBCB_JieYongRen")->lineEdit(), Qt::Key_Delete);
        QCOMPARE(w->ADOD_EquipmentRecord()->value(QStringLiteral("JieYongRen")).toString(), QStringLiteral("赵磊"));
        // Category 2 lists nothing and could be deleted by an account with the right. A refusal
        // here therefore comes from the missing right and not from the contents.
        selectNode(w, 2);   // an empty category
        w->deleteCatalog();
        w->renameCatalog();
        QVERIFY(!w->RzTv_Catalog()->viewport()->findChild<QLineEdit *>());   // no label editor
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_YiQiType")), 2);
        QVERIFY(!w->recordEditing());
        QVERIFY(prompt.calls.isEmpty());
        selectNode(w, 1);

        // The window stays open while the account changes. Buttons and boxes have to follow
        // without being opened again.
        SetCurrentZhangHao(QStringLiteral("editor"));
        QVERIFY(w->mayEdit());
        QVERIFY(child<QPushButton>(w, "RzBt_Add")->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "DBE_SheBeiBianHao")->isReadOnly());
        // 202 opens the code box but not this date, which needs 203. The box and the field of the
        // data set are both checked, so the date is closed to the grid as well.
        QVERIFY(child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit()->isReadOnly());
        QVERIFY(w->ADOD_EquipmentRecord()->field(QStringLiteral("JianDingRiQi")).readOnly);

        // Typed by the editor, then a re-login without 202: saving and cancelling refuse; the
        // input is kept for an account that may save it.
        type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~20A"));
        // The right is taken away in the middle of an edit. Saving would store input without the
        // right and cancelling would throw it away, so both refuse and the record stays in
        // editing.
        SetCurrentZhangHao(QStringLiteral("viewer"));
        w->saveRecord();
        w->cancelRecord();
        QVERIFY(w->recordEditing());
        QVERIFY(Sql::scalar(QStringLiteral("SELECT LiangCheng FROM D_YiQiSheBei WHERE BianHao = 1")).isNull());

        SetCurrentZhangHao(QStringLiteral("Admin"));
        QVERIFY(!child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit()->isReadOnly());
        QVERIFY(child<QComboBox>(w, "DBCB_SheBeiZhuangTai")->isEnabled());
        // The same input, typed under the editor account, is now stored by Admin: it outlived two
        // changes of account.
        click(w, "RzBt_Save");
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT LiangCheng FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral("0~20A"));
        QVERIFY(prompt.calls.isEmpty());
        selectNode(w, 2);
        w->renameCatalog();
        // The counterpart of the check made as viewer: the same call now opens the label editor,
        // so its absence before was due to the right.
        QVERIFY(w->RzTv_Catalog()->viewport()->findChild<QLineEdit *>());
    }

    // The stored next calibration date follows a typed last calibration date (plus the cycle in
    // months, clamped at the month's end, less one day); the record page's box shows the latest
    // calibration record's date plus the cycle, no day taken off.
    void nextDue_data()
    {
        // typed is the date as digits, months the cycle, stored the next date kept in the
        // instrument's row, and shown the one the record page works out from the latest
        // calibration record.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Months are added first and the day is taken off afterwards. 2023-01-31 plus 1 month is
        // clamped to 2023-02-28 and becomes 2023-02-27; taking the day off first would give
        // 2023-02-28. 2023-01-01 plus 14 months is 2024-03-01, less a day 2024-02-29 in the leap
        // year. A cycle of 0 still loses its day: 2023-07-20 gives 2023-07-19.
        const struct {
            const char *typed;
            int months;
            const char *stored, *shown;
        } cases[] = {
            {"20230515", 12, "2024-05-14", "2024-05-15"}, {"20230501", 12, "2024-04-30", "2024-05-01"},
            {"20230601", 7, "2023-12-31", "2024-01-01"},  {"20231201", 1, "2023-12-31", "2024-01-01"},
            {"20230101", 14, "2024-02-29", "2024-03-01"}, {"20220101", 14, "2023-02-28", "2023-03-01"},
            {"20230131", 1, "2023-02-27", "2023-02-28"},  {"20240131", 1, "2024-02-28", "2024-02-29"},
            {"20240130", 1, "2024-02-28", "2024-02-29"},  {"20230331", 1, "2023-04-29", "2023-04-30"},
            {"20230720", 0, "2023-07-19", "2023-07-20"},
        };
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? "postgres" : "sqlite";
            for (const auto &c : cases)
                QTest::newRow(qPrintable(be + ": " + c.typed + " + " + QString::number(c.months)))
                    << b << QString::fromLatin1(c.typed) << c.months << QString::fromLatin1(c.stored) << QString::fromLatin1(c.shown);
        }
    }
    void nextDue()
    {
        QFETCH(QString, typed);
        QFETCH(int, months);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // The cycle has to be in the row before the window opens, because the next date is worked
        // out from the cycle loaded with the record.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = :n WHERE BianHao = 1"), {{":n", months}});
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        typeDate(child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit(), typed);
        // The next date appears as soon as the typed date is finished, before anything is saved.
        QCOMPARE(child<QLineEdit>(w, "DBE_XiaCiJianDingRiQi")->text(), stored);
        click(w, "RzBt_Save");
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        const QDate last = QDate::fromString(typed, QStringLiteral("yyyyMMdd"));
        const QDate next = QDate::fromString(stored, Qt::ISODate);
        Sql q;
        q.exec(QStringLiteral("SELECT JianDingRiQi, XiaCiJianDingRiQi FROM D_YiQiSheBei WHERE BianHao = 1"));
        QVERIFY(q.next());
        QCOMPARE(sqlDateTime(q.value(0)), QDateTime(last, QTime(0, 0)));
        QCOMPARE(sqlDateTime(q.value(1)), QDateTime(next, QTime(0, 0)));
        // The stored date agrees with the view's rule for a calibration record of that date.
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (SBBH, JianDingRiQi) VALUES (1, :d)"), {{":d", last}});
        // The view works the date out from the calibration records, independently of the window.
        // Both have to agree, or the register and whatever reads the view would show different due
        // dates.
        QCOMPARE(sqlDate(Sql::scalar(QStringLiteral("SELECT XiaCiJianDingRiQi FROM v_YiQiSheBei WHERE BianHao = 1"))), next);
        // The calibration record was inserted by plain SQL, so the window has to be told to read
        // its details again. The box compared here is the calculated one; DBE_XiaCiJianDingRiQi
        // above shows the stored value.
        w->RefreshEquipmentDetails();
        QCOMPARE(child<QLineEdit>(w, "Edit_XiaCiJianDingRiQi")->text(), shown);
    }

    // An impossible date is refused; a cleared cycle leaves the stored next date; the latest
    // maintenance and interim check give their next dates by plain month addition.
    void nextDueEdges_data() { TestDb::addBackends(); }
    void nextDueEdges()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = 12, BaoYangZhouQi = 3, HeChaZhouQi = 6, "
                                    "JianDingRiQi = :d, XiaCiJianDingRiQi = :n WHERE BianHao = 1"),
                     {{":d", QDate(2023, 5, 15)}, {":n", QDate(2024, 5, 14)}});
        // Key 1 has the later date and key 2 the earlier one, so the two ways of choosing the
        // latest record differ. By key, 2023-08-31 plus 3 months is clamped to 2023-11-30; by
        // date, 2023-11-30 plus 3 months would give 2024-02-29.
        Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (BianHao, SBBH, BaoYangRiQi) VALUES (1, 1, :d)"), {{":d", QDate(2023, 11, 30)}});
        Sql::execute(QStringLiteral("INSERT INTO C_BaoYangJiLu (BianHao, SBBH, BaoYangRiQi) VALUES (2, 1, :d)"), {{":d", QDate(2023, 8, 31)}});
        // Six months after 2023-08-31 would be 31 February, which is clamped to 2024-02-29. No day
        // is taken off for interim checks.
        Sql::execute(QStringLiteral("INSERT INTO C_HeChaJiLu (SBBH, HeChaRiQi) VALUES (1, :d)"), {{":d", QDate(2023, 8, 31)}});
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QCOMPARE(child<QLineEdit>(w, "Edit_XiaCiBaoYangRiQi")->text(), QStringLiteral("2023-11-30"));   // the highest key
        QCOMPARE(child<QLineEdit>(w, "Edit_XiaCiHeChaRiQi")->text(), QStringLiteral("2024-02-29"));
        QVERIFY(child<QLineEdit>(w, "Edit_XiaCiJianDingRiQi")->text().isEmpty());   // no calibration record

        auto *box = child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit();
        QCOMPARE(box->text(), QStringLiteral("2023-05-15"));
        // The list page is put in front so that the refusal has to lead the user back to the page
        // with the date box.
        w->RzPageControl()->setCurrentIndex(1);
        prompt.form(true);
        typeDate(box, QStringLiteral("20230230"));
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("无效日期,请重新输入！")}));
        QCOMPARE(w->RzPageControl()->currentIndex(), 0);
        // A refused date must not be used for a calculation, so the next date is still that of
        // 2023-05-15.
        QCOMPARE(child<QLineEdit>(w, "DBE_XiaCiJianDingRiQi")->text(), QStringLiteral("2024-05-14"));

        // Without a cycle there is nothing to add to the new date. The save then changes the last
        // date to 2023-06-01 and leaves the next date at 2024-05-14; an empty cycle is not treated
        // as 0 months, which would give 2023-05-31.
        type(child<QLineEdit>(w, "DBE_JianDingZhouQi"), QString());
        typeDate(box, QStringLiteral("20230601"));
        click(w, "RzBt_Save");
        // The one call is the refusal of 30 February; emptying the cycle and saving raised nothing
        // more.
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(sqlDate(Sql::scalar(QStringLiteral("SELECT JianDingRiQi FROM D_YiQiSheBei WHERE BianHao = 1"))), QDate(2023, 6, 1));
        QCOMPARE(sqlDate(Sql::scalar(QStringLiteral("SELECT XiaCiJianDingRiQi FROM D_YiQiSheBei WHERE BianHao = 1"))), QDate(2024, 5, 14));
    }

    // The last calibration date box: emptied, it empties the date (the stored next date stays); a
    // half-typed date is refused; a date typed but not yet left is saved when the window closes.
    void calibrationDateBox_data()
    {
        // closeInside chooses between leaving the box with Return followed by save and closing the
        // window while the box is still being typed in. An invalid last means that the column has
        // to end up empty.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("closeInside");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDate>("last");
        for (int b = 0; b < 2; ++b) {
            const QString be = b ? "postgres" : "sqlite";
            QTest::newRow(qPrintable(be + ": emptied")) << b << "" << false << "" << QDate();
            QTest::newRow(qPrintable(be + ": half typed")) << b << "202306" << false << "无效日期,请重新输入！" << QDate(2023, 5, 15);
            // The message expected here is the save question and not the one for an invalid date:
            // the finished date has to be taken over from the box before the window decides
            // whether something changed.
            QTest::newRow(qPrintable(be + ": closed while typing")) << b << "20230601" << true << "数据已更改，是/否保存？"
                                                                    << QDate(2023, 6, 1);
        }
    }
    void calibrationDateBox()
    {
        QFETCH(QString, digits);
        QFETCH(bool, closeInside);
        QFETCH(QString, message);
        QFETCH(QDate, last);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingZhouQi = 12, JianDingRiQi = :d, XiaCiJianDingRiQi = :n "
                                    "WHERE BianHao = 1"),
                     {{":d", QDate(2023, 5, 15)}, {":n", QDate(2024, 5, 14)}});
        ScriptedPrompt prompt;
        WindowGuard guard;
        QPointer<TForm_EquipmentCurtain> w = open();
        auto *box = child<NullableDateEdit>(w, "DBE_JianDingRiQi")->dateEdit();
        // The steps of typeDate() without the closing Return. With no digits the box is just
        // emptied.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        box->setCursorPosition(0);
        QTest::keyClicks(box, digits);
        if (!message.isEmpty())
            prompt.form(true);
        if (closeInside) {
            QVERIFY(w->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(w.isNull());
        } else {
            QTest::keyClick(box, Qt::Key_Return);
            click(w, "RzBt_Save");
        }
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        Sql q;
        q.exec(QStringLiteral("SELECT JianDingRiQi, XiaCiJianDingRiQi FROM D_YiQiSheBei WHERE BianHao = 1"));
        QVERIFY(q.next());
        QCOMPARE(sqlDate(q.value(0)), last);
        // Closing takes over 2023-06-01 with its cycle: plus 12 months is 2024-06-01, less a day
        // 2024-05-31. The emptied and the half-typed box both leave 2024-05-14.
        QCOMPARE(sqlDate(q.value(1)), closeInside ? QDate(2024, 5, 31) : QDate(2024, 5, 14));
        // closeInside is tested first because the window no longer exists in that case. An invalid
        // last singles out the emptied box, after whose save nothing may be left in editing.
        if (!closeInside && !last.isValid())
            QVERIFY(!w->recordEditing());
    }

    // The list shows the latest calibration and the latest open use line of each instrument.
    void latestColumns_data() { TestDb::addBackends(); }
    void latestColumns()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        instrument(2, 1, QStringLiteral("A-2"));
        // Forty characters are more than the list shows. At two bytes a character, its limit of 50
        // bytes cuts the remark to the 25 characters expected below, while the row keeps the full
        // text.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET BeiZhu = :m WHERE BianHao = 1"),
                     {{":m", QString(40, QChar(u'备'))}});
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi, JianDingDanWei) VALUES (1, 1, :d, '甲所')"),
                     {{":d", QDate(2023, 1, 5)}});
        // This second record has both the higher key and the later date, so the list has to show
        // 乙所 and 2024-01-05 for instrument 1.
        Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi, JianDingDanWei) VALUES (2, 1, :d, '乙所')"),
                     {{":d", QDate(2024, 1, 5)}});
        Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (ChuRuKuDengJiID, DengJiNum, JieYongBuMen, JieYongRen) VALUES (1, 'CK-1', '一车间', '王芳')"));
        Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (ChuRuKuDengJiID, DengJiNum, JieYongBuMen, JieYongRen) VALUES (2, 'CK-2', '二车间', '李娜')"));
        // Department and borrower come from the registration header, the date from this line. It
        // has no return date, so it is open and supplies the columns for instrument 1.
        Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, YiQiZhuangTai) VALUES (1, 1, :d, 0)"),
                     {{":d", QDate(2024, 2, 1)}});
        // This line has a return date. It is the only one of instrument 2, whose borrower columns
        // must therefore stay empty.
        Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, GuiHuanRiQi, YiQiZhuangTai) "
                                    "VALUES (2, 2, :d, :r, 1)"), {{":d", QDate(2024, 2, 1)}, {":r", QDate(2024, 2, 9)}});
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        DataSetModel *m = w->DBG_List()->model();
        // Reads the text the grid displays and not the raw value, so date formatting and the
        // shortening of remarks are covered.
        auto cell = [&](int row, const char *field) { return m->displayText(row, m->columnOf(QLatin1String(field))); };
        QCOMPARE(cell(0, "Cal_JianDingRiQi"), QStringLiteral("2024-01-05"));
        QCOMPARE(cell(0, "Cal_JianDingDanWei"), QStringLiteral("乙所"));
        QCOMPARE(cell(0, "Cal_JieYongBuMen"), QStringLiteral("一车间"));
        QCOMPARE(cell(0, "Cal_JieYongRiQi"), QStringLiteral("2024-02-01"));
        QCOMPARE(cell(1, "Cal_JieYongRen"), QString());   // returned
        QCOMPARE(cell(0, "Lookup_YiQiType"), QStringLiteral("电学"));
        QCOMPARE(cell(0, "BeiZhu"), QString(25, QChar(u'备')));   // 50 bytes
        QCOMPARE(child<QLineEdit>(w, "Edit_JieYongRen")->text(), QStringLiteral("王芳"));
        QCOMPARE(child<QLineEdit>(w, "Edit_JianDingDanWei")->text(), QStringLiteral("乙所"));
        QStringList captions;
        for (int c = 0; c < m->columnCount(); ++c)
            captions << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions.first(), QStringLiteral("统一编号"));
        QCOMPARE(captions.size(), 29);
        QCOMPARE(w->DBG_List()->footerText(QStringLiteral("SheBeiBianHao")), QStringLiteral("合计"));
    }

    // Sort markers reorder the list on whitelisted columns only; the locate box finds a code.
    void sortAndLocate_data() { TestDb::addBackends(); }
    void sortAndLocate()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        instrument(1, 1, QStringLiteral("B"), QStringLiteral("乙"));
        instrument(2, 1, QStringLiteral("A"), QStringLiteral("丙"));
        instrument(3, 1, QStringLiteral("C"), QStringLiteral("甲"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        DataSet *ds = w->ADOD_EquipmentCurtain();
        // Joins the codes in list order to a short string, so that an order reads as "ABC" or
        // "CBA". Codes of one letter are what makes this unambiguous.
        auto codes = [ds] {
            QString s;
            for (int r = 0; r < ds->recordCount(); ++r)
                s += ds->valueAt(r, QStringLiteral("SheBeiBianHao")).toString();
            return s;
        };
        QCOMPARE(codes(), QStringLiteral("ABC"));
        QHeaderView *h = w->DBG_List()->view()->horizontalHeader();
        const int code = w->DBG_List()->model()->columnOf(QStringLiteral("SheBeiBianHao"));
        // The signal is raised directly in place of a mouse click on the header. The column
        // already carries the ascending marker, so the first click turns the order round.
        emit h->sectionClicked(code);   // opened ascending: now descending
        QCOMPARE(codes(), QStringLiteral("CBA"));
        QCOMPARE(w->DBG_List()->sortMarker(), DataGrid::SortMarker::Descending);
        // The brand column is not open to sorting: the click must change neither the rows nor the
        // marker.
        emit h->sectionClicked(w->DBG_List()->model()->columnOf(QStringLiteral("SheBeiPinPai")));   // no marker
        QCOMPARE(codes(), QStringLiteral("CBA"));
        // By name (乙 B, 丙 A, 甲 C in the database's order of the names), then descending.
        const int name = w->DBG_List()->model()->columnOf(QStringLiteral("SheBeiMingCheng"));
        emit h->sectionClicked(name);
        // How the three names sort depends on the database, so the first result is taken as it
        // comes, and the second click has to give exactly its reverse. That works because no two
        // names are equal.
        const QString byName = codes();
        QCOMPARE(byName.size(), 3);
        emit h->sectionClicked(name);
        QString reversed = byName;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(codes(), reversed);
        QCOMPARE(w->DBG_List()->sortField(), QStringLiteral("SheBeiMingCheng"));
        QCOMPARE(w->DBG_List()->sortMarker(), DataGrid::SortMarker::Descending);

        // A re-sort whose save fails keeps the order and the marker.
        type(child<QLineEdit>(w, "DBE_SheBeiBianHao"), QString());
        prompt.form(true);
        // Sorting loads the list again, which needs the edited record saved first. The empty code
        // prevents it, so rows, sort field and marker must stay together as they were.
        emit h->sectionClicked(code);
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("统一编号不能为空！")}));
        QCOMPARE(codes(), reversed);
        QCOMPARE(w->DBG_List()->sortField(), QStringLiteral("SheBeiMingCheng"));
        QCOMPARE(w->DBG_List()->sortMarker(), DataGrid::SortMarker::Descending);
        // The rejected input has to be dropped here, or the tree selection that follows would fail
        // on the same empty code.
        click(w, "RzBt_Cancel");
        prompt.clear();

        // A category click lists by unified code again.
        selectNode(w, 0);
        // Selecting a category discards the order by name; the marker has to return to the code
        // column with it, so that it keeps describing the rows shown.
        QCOMPARE(codes(), QStringLiteral("ABC"));
        QCOMPARE(w->DBG_List()->sortField(), QStringLiteral("SheBeiBianHao"));
        QCOMPARE(w->DBG_List()->sortMarker(), DataGrid::SortMarker::Ascending);

        auto *locate = child<QLineEdit>(w, "Edit_Locate");
        // Key 2 has the code A and is the first row. The lower-case "c" must leave it current and
        // raise no message; "C" then moves to key 3, this time by Return in the box instead of the
        // button.
        QCOMPARE(w->currentInstrumentKey(), 2);
        type(locate, QStringLiteral("c"));
        click(w, "RzBt_Locate");
        QCOMPARE(w->currentInstrumentKey(), 2);   // exact text only
        type(locate, QStringLiteral("C"));
        QTest::keyClick(locate, Qt::Key_Return);
        QCOMPARE(w->currentInstrumentKey(), 3);
        QCOMPARE(child<QLineEdit>(w, "DBE_SheBeiBianHao")->text(), QStringLiteral("C"));
        QVERIFY(prompt.calls.isEmpty());
    }

    // The whole register by 型号规格, which an index serves: the order it had as a sort of the
    // list (NULLs first ascending and last descending, ties by unified code, NULL codes first,
    // then by key), and a located code lands on its place; rows of no listed category stay out.
    void modelOrderAndLocate_data() { TestDb::addBackends(); }
    void modelOrderAndLocate()
    {
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, QStringLiteral("电学"));
        category(2, 1, QStringLiteral("电压"));
        // Keys run from 1 to 10 in list order, which the lookup by rows[key - 1] relies on. Rows 6
        // and 7 have the model AA and would sort near the front, but their category is NULL or
        // does not exist. Row 10 differs from DM-2 in case only.
        const QList<std::tuple<int, QVariant, QString, QVariant>> rows{
            {1, 1, QStringLiteral("C-1"), QStringLiteral("DM-2")}, {2, 2, QStringLiteral("A-1"), QStringLiteral("DM-2")},
            {3, 0, QStringLiteral("B-1"), QVariant()},             {4, 1, QStringLiteral("A-2"), QVariant()},
            {5, 2, QStringLiteral("Z-9"), QStringLiteral("AB")},   {6, QVariant(), QStringLiteral("N-1"), QStringLiteral("AA")},
            {7, 99, QStringLiteral("O-1"), QStringLiteral("AA")},  {8, 1, QStringLiteral("D-1"), QStringLiteral("DM-2")},
            {9, 1, QStringLiteral("X-1"), QStringLiteral("DM-2")}, {10, 2, QStringLiteral("E-1"), QStringLiteral("dm-2")}};
        for (const auto &[key, cat, code, model] : rows) {
            instrument(key, cat, code);
            if (!model.isNull())
                Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET XingHaoGuiGe = :m WHERE BianHao = :k"), {{":m", model}, {":k", key}});
        }
        // The tuple holds the codes as strings, so the NULL code is written afterwards.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET SheBeiBianHao = NULL WHERE BianHao = 9"));
        // No model: 4 (A-2) before 3 (B-1). AB: 5. DM-2: 9 without a code, then 2 (A-1), 1 (C-1)
        // and 8 (D-1). Last comes 10, as capitals sort before small letters.
        const QList<int> ascending{4, 3, 5, 9, 2, 1, 8, 10};

        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        DataSet *ds = w->ADOD_EquipmentCurtain();
        // ds is captured by reference because it is pointed at the second window's data set
        // further down. A copy would go on reading the data set of the freed window.
        auto keys = [&ds] {
            QList<int> out;
            for (int r = 0; r < ds->recordCount(); ++r)
                out << ds->valueAt(r, QStringLiteral("BianHao")).toInt();
            return out;
        };
        QHeaderView *h = w->DBG_List()->view()->horizontalHeader();
        const int model = w->DBG_List()->model()->columnOf(QStringLiteral("XingHaoGuiGe"));
        // Selecting the root restores the order by code, so the first click on the model column
        // always sorts ascending and the second descending. The header h is replaced for the
        // second window too, and is reached here by reference.
        auto both = [&] {
            selectNode(w, 0);
            emit h->sectionClicked(model);
            const QList<int> up = keys();
            emit h->sectionClicked(model);
            return std::pair{up, keys()};
        };
        const auto indexed = both();
        // With the index in place the list is paged. The comparison without the index further down
        // then shows that both ways of loading give the same rows.
        QVERIFY(ds->isPaged());
        QCOMPARE(indexed.first, ascending);
        // This is not the ascending list reversed: the groups of equal models change places, but
        // within DM-2 the order is still 9, 2, 1, 8, and among the rows without a model 4, 3.
        const QList<int> descending{10, 9, 2, 1, 8, 5, 4, 3};   // ties stay by code
        QCOMPARE(indexed.second, descending);
        // Found by code from either end, under each direction.
        auto *locate = child<QLineEdit>(w, "Edit_Locate");
        // both() leaves the list descending, so that order comes first; the click at the end of
        // each pass turns it round for the next one.
        for (const QList<int> &order : {descending, ascending}) {
            // First row, last row, then two places between, so that a jump goes over the whole
            // list in both directions. Descending this asks for keys 10, 3 and 8 and skips 9;
            // ascending for 4, 10, 2 and 3.
            for (int i : {0, int(order.size()) - 1, 4, 1}) {
                const int key = order[i];
                if (key == 9)
                    continue;   // no code to type
                type(locate, std::get<2>(rows[key - 1]));
                click(w, "RzBt_Locate");
                QCOMPARE(w->currentInstrumentKey(), key);
                // recNo() counts from 0. The located row must stand at its true place in the full
                // order, not merely be current.
                QCOMPARE(ds->recNo(), i);
            }
            emit h->sectionClicked(model);
        }
        // Without the index the same rows in the same order.
        MdiChild::free(w);
        Sql::execute(QStringLiteral("DROP INDEX ix_D_YiQiSheBei_XingHaoGuiGe"));
        // A new window is opened after the index has gone. The pointers to the data set and the
        // header have to be fetched again, because the old ones went with the freed window.
        w = open();
        ds = w->ADOD_EquipmentCurtain();
        h = w->DBG_List()->view()->horizontalHeader();
        QCOMPARE(both(), indexed);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // The detail panel takes the window's client height less 308 below the record page, 175 below the list.
    void detailPanelHeight_data() { TestDb::addBackends(); }
    void detailPanelHeight()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // A maximised window has its size set by its surroundings, so the state is reset before a
        // size is asked for.
        w->setWindowState(Qt::WindowNoState);
        w->resize(1280, 900);
        QCoreApplication::processEvents();
        QWidget *panel = child(w, "Panel_Detail");
        QCOMPARE(w->height(), 900);
        QCOMPARE(panel->height(), 900 - 308);
        w->RzPageControl()->setCurrentIndex(1);
        // Below the list the height is fixed: 175 whatever the window measures, where the record
        // page had 900 - 308 = 592.
        QCOMPARE(panel->height(), 175);
        // The size changes while the list page is in front. Going back must use the new height,
        // 760 - 308 = 452, and not the 592 that applied when the record page was left.
        w->resize(1280, 760);
        w->RzPageControl()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QCOMPARE(panel->height(), 760 - 308);
        QVERIFY(prompt.calls.isEmpty());
    }

    // Navigation stops at the ends with its message.
    void navigation_data() { TestDb::addBackends(); }
    void navigation()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        instrument(2, 1, QStringLiteral("A-2"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // Two answers for three clicks: back from the first row raises a message, forward to row 2
        // does not, and going to the last row while already on it raises the second.
        prompt.form(true).form(true);
        click(w, "RzBt_Prior");
        click(w, "RzBt_Next");
        QCOMPARE(w->currentInstrumentKey(), 2);
        type(child<QLineEdit>(w, "DBE_ZeRenRen"), QStringLiteral("刘洋"));
        click(w, "RzBt_Last");
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("已经是首记录!"), QStringLiteral("已经是最后一条记录!")}));
        // The step to the last record stored the typed value although there was nowhere to move:
        // saving comes before the test for the end.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE BianHao = 2 AND ZeRenRen = :z"), {{":z", QStringLiteral("刘洋")}}), 1);
        click(w, "RzBt_First");
        QCOMPARE(w->currentInstrumentKey(), 1);
    }

    // Tab walks the record page in reading order, each group row by row from left to right, and
    // Shift+Tab walks it back; blank date boxes and the remarks box let the focus go on.
    void recordPageTabOrder_data()
    {
        TestDb::addBackends<int>("key", {{"Tab", int(Qt::Key_Tab)}, {"Shift+Tab", int(Qt::Key_Backtab)}});
    }
    void recordPageTabOrder()
    {
        QFETCH(int, key);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // Key presses reach the focused widget of the active window, so without this the walk
        // would not start.
        QVERIFY(activate(w));
        // Object names in the order the eye reads the page: the left group, the attachment button,
        // the right group and, at the end, the locate box and the remarks. A box added to the page
        // needs its name here at its place.
        QStringList order = QStringLiteral(
            "DBE_SheBeiBianHao DBE_GuZiBianHao DBCB_SheBeiMingCheng Bt_Choose_SheBeiMingCheng DBE_XingHaoGuiGe DBCB_JingDu "
            "DBCB_SheBeiPinPai Bt_Choose_SheBeiPinPai DBCB_SheBeiDengJi DBE_CunFanWeiZi Bt_Choose_CunFanWeiZi DBCB_CatalogID "
            "DBCB_PeiShuDanWei DBCB_BaoYangFangShi DBE_DanJia DBDE_GouRuRiQi DBE_ChuChangBianHao DBDE_ShengChanRiQi "
            "DBCB_SheBeiZhuangTai DBCB_ShengChanChangJia Bt_Choose_ShengChanChangJia DBE_JiBie DBDE_QiYouRiQi DBE_LiangCheng "
            "DBE_BaoGuanRen DBCB_JieYongRen DBDE_JieYongRiQi DBCB_SuoYongWeiZhi Bt_Choose_SuoYongWeiZhi DBCB_ShiYouBuMen "
            "DBCB_JingXiaoShang Bt_Choose_JingXiaoShang DBE_JingXiaoShangTel DBE_ShuLiang DBCB_JiLiangLeiBie DBE_ZeRenRen "
            "DBE_JianKangZhuangKuang DBE_SheBeiWuCha DBE_ChuChangRiQiStr DBE_GouMaiRiQiStr DBE_QiYouRiQiStr DBChk_JiLiang "
            "DBChk_IsNoInfoCar RzBt_Attachments "
            "Edit_JieYongBuMen Edit_JieYongRiQi Edit_JieYongRen Edit_JieYongLinkmanTel Edit_JianDingRiQi Edit_JianDingDanWei "
            "Edit_JianDingJieGuo Edit_JianDingJieLun Edit_JianDingRen DBE_JianDingZhouQi Edit_XiaCiJianDingRiQi "
            "DBE_BaoYangZhouQi Edit_XiaCiBaoYangRiQi DBE_HeChaZhouQi Edit_XiaCiHeChaRiQi DBCB_JianDingYaoQiu "
            "DBE_ZheJiuNianXian DBCB_JianDingDanWei Bt_Choose_JianDingDanWei DBE_JianDingFeiYong DBE_JianDingRiQi "
            "DBE_XiaCiJianDingRiQi DBDE_ZhiXingRiQi DBE_JianDingJieLun Edit_Locate RzBt_Locate DBM_BeiZhu")
                                .split(QLatin1Char(' '));
        if (key == Qt::Key_Backtab)
            std::reverse(order.begin(), order.end());
        // The first box is focused by hand, and each key press then adds one name. For Shift+Tab
        // the list was reversed, so the walk starts at the remarks.
        child(w, order.first())->setFocus();
        QStringList walked{focusedName()};
        for (int i = 1; i < order.size(); ++i) {
            pressKey(Qt::Key(key));
            walked << focusedName();
        }
        QCOMPARE(walked, order);
        // One Tab more has to leave the remarks box, where Tab could also be taken as text, and
        // reach the detail panel. Going backwards there is no such step to check.
        if (key == Qt::Key_Tab) {
            pressKey(Qt::Key_Tab);
            QCOMPARE(focusedName(), QStringLiteral("RzBt_DetailAdd"));
        }
        // Passing through the boxes, blank dates included, must not count as input; otherwise a
        // mere walk would lead to a save or a question.
        QVERIFY(!w->recordEditing());
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // The list is walked with the arrow keys; the record follows the current row.
    void listArrowKeys_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("code");
        // D is the down key and U the up key, starting on A-1. DDU goes to A-2, A-3 and back to
        // A-2. U on the first row stays there, without the message that the button for the
        // previous record gives.
        const QList<std::pair<const char *, const char *>> rows = {{"D", "A-2"}, {"DD", "A-3"}, {"DDU", "A-2"}, {"U", "A-1"}};
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
            for (const auto &[keys, code] : rows)
                QTest::newRow(qPrintable(QString::fromLatin1(b ? "postgres: " : "sqlite: ") + QLatin1String(keys)))
                    << b << QString::fromLatin1(keys) << QString::fromLatin1(code);
    }
    void listArrowKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, code);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        instrument(2, 1, QStringLiteral("A-2"));
        instrument(3, 1, QStringLiteral("A-3"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(w));
        w->RzPageControl()->setCurrentIndex(1);
        w->DBG_List()->view()->setFocus();
        for (QChar k : keys)
            pressKey(k == QLatin1Char('D') ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(w->ADOD_EquipmentCurtain()->value(QStringLiteral("SheBeiBianHao")).toString(), code);
        // Checked in the list's data set and in the box of the record page, which has to follow
        // the arrow keys even while its page is not in front.
        QCOMPARE(child<QLineEdit>(w, "DBE_SheBeiBianHao")->text(), code);
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // F2 on the tree opens the selected category's label for renaming: Enter stores the new
    // name, Esc keeps the old one; the root is not renamed.
    void renameKey_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const QString be = QString::fromLatin1(b ? "postgres: " : "sqlite: ");
            QTest::newRow(qPrintable(be + "Enter")) << b << 1 << int(Qt::Key_Return) << QStringLiteral("电工");
            QTest::newRow(qPrintable(be + "Esc")) << b << 1 << int(Qt::Key_Escape) << QStringLiteral("电学");
            // The root has no label editor, so its key is 0 and is not pressed. The category below
            // it must keep its name.
            QTest::newRow(qPrintable(be + "root")) << b << 0 << 0 << QStringLiteral("电学");
        }
    }
    void renameKey()
    {
        QFETCH(int, node);
        QFETCH(int, key);
        QFETCH(QString, stored);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(activate(w));
        selectNode(w, node);
        w->RzTv_Catalog()->setFocus();
        pressKey(Qt::Key_F2);
        auto *editor = w->RzTv_Catalog()->viewport()->findChild<QLineEdit *>();
        // On the root no editor may exist, so the left side is false, matching node 0. Elsewhere
        // the editor has to be there and hold the focus, or typing would go to the tree.
        QCOMPARE(editor && editor->hasFocus(), node != 0);
        if (editor) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            // Chinese text reaches a box as a commit from the input method and not as single keys,
            // so the name is delivered by such an event.
            QInputMethodEvent typed;
            typed.setCommitString(QStringLiteral("电工"));
            QCoreApplication::sendEvent(editor, &typed);
            pressKey(Qt::Key(key));
        }
        // The end of a label edit may be handled in a later turn of the event loop, so table and
        // tree text are polled until they match. On the root the label itself stays 仪器类别.
        QTRY_COMPARE(Sql::scalar(QStringLiteral("SELECT Name FROM J_YiQiType WHERE ID = 1")).toString(), stored);
        QTRY_COMPARE(w->RzTv_Catalog()->currentItem()->text(0), node ? stored : QStringLiteral("仪器类别"));
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // Delete in the borrower box empties the borrower; a dictionary change reloads its list.
    void borrowerAndLookups_data() { TestDb::addBackends(); }
    void borrowerAndLookups()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JieYongRen = '赵磊', SheBeiZhuangTai = '在用' WHERE BianHao = 1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        auto *borrower = child<QComboBox>(w, "DBCB_JieYongRen");
        QCOMPARE(borrower->currentText(), QStringLiteral("赵磊"));
        // The key goes to the inner line edit, which has the focus when a user types in the combo
        // box. One press clears the whole name, not a single character.
        QTest::keyClick(borrower->lineEdit(), Qt::Key_Delete);
        QVERIFY(borrower->currentText().isEmpty());
        click(w, "RzBt_Save");
        Sql q;
        q.exec(QStringLiteral("SELECT JieYongRen, SheBeiZhuangTai FROM D_YiQiSheBei WHERE BianHao = 1"));
        QVERIFY(q.next());
        // The borrower is stored as NULL and not as an empty text, and the status next to it is
        // left alone.
        QVERIFY(q.value(0).isNull());
        QCOMPARE(q.value(1).toString(), QStringLiteral("在用"));

        auto *state = child<QComboBox>(w, "DBCB_SheBeiZhuangTai");
        QCOMPARE(state->findText(QStringLiteral("封存")), -1);
        Sql::execute(QStringLiteral("INSERT INTO J_SheBeiZhuangTai (SheBeiZhuangTai) VALUES ('封存')"));
        // A row inserted by SQL is not noticed by itself. The notification names the register and
        // the one lookup that changed, and the open window reloads that list.
        DictionaryNotifier::notify(DictionaryNotifier::Register::Instrument, QStringLiteral("ADOD_SBZT"));
        QVERIFY(state->findText(QStringLiteral("封存")) >= 0);
        // Refilling the list must keep the record's own value selected and must not count as an
        // edit of the record.
        QCOMPARE(state->currentText(), QStringLiteral("在用"));
        QVERIFY(!w->recordEditing());
        QVERIFY(prompt.calls.isEmpty());
    }

    // 打开附件列表 saves the edited record first, then lists the instrument's files.
    void attachmentButton_data() { TestDb::addBackends(); }
    void attachmentButton()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~600V"));
        QString title, stored;
        // The callback runs while the dialog is open, so the value it reads shows that the record
        // was stored before the dialog came up. It only collects title and value: the test macros
        // return without a value, which a callback with a result does not allow, so the comparison
        // is made afterwards.
        prompt.dialog([&](QDialog *d) {
            title = d->windowTitle();
            stored = Sql::scalar(QStringLiteral("SELECT LiangCheng FROM D_YiQiSheBei WHERE BianHao = 1")).toString();
            d->reject();
            return d->result();
        });
        click(w, "RzBt_Attachments");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(title, QStringLiteral("仪器设备图片、附件"));
        QCOMPARE(stored, QStringLiteral("0~600V"));
        QVERIFY(!w->recordEditing());
    }

    // Coming to the front again reloads the lookup lists, so entries added elsewhere appear.
    void activationReloadsLookups_data() { TestDb::addBackends(); }
    void activationReloadsLookups()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        QMdiArea &area = mdi.area;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QMdiSubWindow *sub = area.activeSubWindow();
        QVERIFY(sub && sub->widget() == w);
        // A second window takes the front, so that the register can be activated again later. The
        // signal for that comes from the area, which is why this test needs a real one.
        QMdiSubWindow *other = area.addSubWindow(new QWidget);
        other->show();
        area.setActiveSubWindow(other);
        auto *brand = child<QComboBox>(w, "DBCB_SheBeiPinPai");
        QCOMPARE(brand->findText(QStringLiteral("华仪")), -1);
        // Inserted without a notification, unlike in borrowerAndLookups(). Coming to the front
        // alone has to bring the new brand into the list.
        Sql::execute(QStringLiteral("INSERT INTO J_SheBeiPinPai (SheBeiPinPai) VALUES ('华仪')"));
        area.setActiveSubWindow(sub);
        QVERIFY(brand->findText(QStringLiteral("华仪")) >= 0);
        QVERIFY(!w->recordEditing());
        QVERIFY(prompt.calls.isEmpty());
    }

    // The register opens maximised in the main window's area, also when no other window is open.
    void opensMaximised()
    {
        // This test has no _data slot and runs once, so it builds its database directly and checks
        // itself that it opened.
        TestDb db;
        QVERIFY(db.ok());
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi(QSize(1200, 800));
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // Inside an MDI area the register is the content of a subwindow, and that subwindow is
        // what carries the maximised state.
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        QVERIFY(prompt.calls.isEmpty());
    }

    // On the narrowest page the two groups of the record page are equally wide, and so are the
    // two box columns of a group.
    void narrowRecordPage()
    {
        TestDb db;
        QVERIFY(db.ok());
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi(QSize(1024, 700));
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        // The layout has its final sizes once the window is on the screen; widths read earlier
        // could be those of the construction.
        QVERIFY(QTest::qWaitForWindowExposed(&mdi.area));
        QCOMPARE(w->width(), 1024);
        auto width = [w](const char *name) { return child<QWidget>(w, name)->width(); };
        // Two pixels are allowed because an odd width cannot be halved evenly and the frames take
        // their share.
        QVERIFY(qAbs(width("GroupBox_Left") - width("GroupBox_Right")) <= 2);
        for (const auto &pair : {std::pair{"Edit_JieYongBuMen", "Edit_JieYongRiQi"}, std::pair{"DBE_JianDingZhouQi", "Edit_XiaCiJianDingRiQi"}}) {
            QVERIFY2(qAbs(width(pair.first) - width(pair.second)) <= 2, pair.second);
            // Equal widths would also hold for boxes squeezed to nothing, so a least width is
            // asked for as well.
            QVERIFY2(width(pair.second) >= 90, pair.second);
        }
        QVERIFY(prompt.calls.isEmpty());
    }

    // A chooser's name goes into the record, and the list shows what was added in the chooser.
    void chooser_data() { TestDb::addBackends(); }
    void chooser()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        auto *brand = child<QComboBox>(w, "DBCB_SheBeiPinPai");
        // The brand list starts empty. The entry found at index 0 later can therefore come only
        // from a reload after the chooser.
        QCOMPARE(brand->count(), 0);
        // Cancelled: nothing changes.
        prompt.dialog([](QDialog *d) { d->reject(); return d->result(); });
        click(w, "Bt_Choose_SheBeiPinPai");
        QVERIFY(!w->recordEditing());
        Sql::execute(QStringLiteral("INSERT INTO J_SheBeiPinPai (SheBeiPinPai) VALUES ('华仪')"));
        // Does what the user would do in the dialog: go to the brand in its grid and press the
        // choose button, whose result ends the dialog.
        prompt.dialog([](QDialog *d) {
            DataSet *ds = d->findChild<DataGrid *>()->dataSet();
            ds->locate(QStringLiteral("SheBeiPinPai"), QStringLiteral("华仪"));
            d->findChild<QPushButton *>(QStringLiteral("RzBitB_Choose"))->click();
            return d->result();
        });
        click(w, "Bt_Choose_SheBeiPinPai");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // The chosen brand is input like typed text: it puts the record into editing and reaches
        // the table with the save below.
        QVERIFY(w->recordEditing());
        QCOMPARE(brand->currentText(), QStringLiteral("华仪"));
        QCOMPARE(brand->findText(QStringLiteral("华仪")), 0);
        click(w, "RzBt_Save");
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SheBeiPinPai FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral("华仪"));
    }

    // The tree menu: add a child, refuse an empty name, rename, delete the empty category; the root
    // cannot be deleted. The record's category box follows.
    void categoryMenu_data() { TestDb::addBackends(); }
    void categoryMenu()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QTreeWidget *tree = w->RzTv_Catalog();
        w->action(QStringLiteral("N_AddSubCatalog"))->trigger();
        QTreeWidgetItem *node = tree->currentItem();
        QCOMPARE(node->text(0), QStringLiteral("新添分类"));
        // The new category gets the key 2, one above the only existing one, lies below the node
        // that was selected, and becomes the current node itself, which is why the list is empty.
        QCOMPARE(NodeData(node).Id, 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_YiQiType WHERE ID = 2 AND ParentID = 1")), 1);
        QCOMPARE(listedKeys(w), QList<int>());
        // The category box has one entry more than there are categories: 3 with two of them, and 2
        // again after the delete below.
        QCOMPARE(w->findChild<TreeLookupCombo *>(QStringLiteral("DBCB_CatalogID"))->count(), 3);

        prompt.form(true);
        // Setting the node's text is what a finished label edit comes to. Two blanks count as
        // empty: the message appears, and the tree gets its former name back, so label and table
        // do not drift apart.
        node->setText(0, QStringLiteral("  "));
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("不能为空、请重新输入！")}));
        QCOMPARE(node->text(0), QStringLiteral("新添分类"));
        node->setText(0, QStringLiteral("钳形表"));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT Name FROM J_YiQiType WHERE ID = 2")).toString(), QStringLiteral("钳形表"));

        w->updateTreeMenu();
        QVERIFY(w->action(QStringLiteral("N_DeleteCatalog"))->isEnabled());
        // This warning is answered with a message box button, unlike the questions answered by
        // form(). It has to be queued before the action is triggered.
        prompt.button(QMessageBox::Ok);
        w->action(QStringLiteral("N_DeleteCatalog"))->trigger();
        QCOMPARE(prompt.texts().last(), QStringLiteral("警告：钳形表 目录下的所有记录将被删除！"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_YiQiType")), 1);
        QCOMPARE(w->findChild<TreeLookupCombo *>(QStringLiteral("DBCB_CatalogID"))->count(), 2);

        // A category that lists instruments stays, even when asked directly.
        selectNode(w, 1);
        // Here the method is called past the menu's disabled entry, and no answer is queued:
        // category 1 lists A-1 and must stay.
        w->deleteCatalog();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_YiQiType")), 1);
        prompt.button(QMessageBox::Ok);
        selectNode(w, 0);
        w->deleteCatalog();
        QCOMPARE(prompt.texts().last(), QStringLiteral("不能删除根目录！"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")), 1);
    }

    // The picture is written only when it was changed: shown or not, other edits keep its bytes.
    void pictureKept_data() { TestDb::addBackends(); }
    void pictureKept()
    {
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // A real JPEG is stored because the format loses detail: a picture that was decoded and
        // encoded again would in general not come back with the same bytes, so an equal value
        // shows that it was not rewritten.
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG", 95);
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET Picture = :p, Ext = '.jpg' WHERE BianHao = 1"), {{":p", jpeg}});
        auto stored = [] { return Sql::scalar(QStringLiteral("SELECT Picture FROM D_YiQiSheBei WHERE BianHao = 1")).toByteArray(); };
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~1000V"));
        click(w, "RzBt_Save");
        QCOMPARE(stored(), jpeg);
        // Bringing the page to the front loads the picture into the widget. From here on a save
        // could write it, and the next one must still leave the bytes alone.
        w->RzPC_List()->setCurrentIndex(InstrumentDetailLists::PagePicture);
        auto *picture = w->findChild<InstrumentPicture *>();
        QVERIFY(picture->hasPicture());
        type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~750V"));
        click(w, "RzBt_Save");
        QCOMPARE(stored(), jpeg);
        // Deleting the picture marks the record as edited; the stored bytes are still there until
        // a save succeeds.
        picture->deletePicture();
        QVERIFY(w->recordEditing());
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));
        // A save the database refuses keeps the picture change for the next save.
        type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~600V"));
        // With its column renamed the update of the record fails in the database itself, after the
        // window's own checks have passed. The name is put back before the results are read.
        Sql::execute(QStringLiteral("ALTER TABLE D_YiQiSheBei RENAME COLUMN LiangCheng TO LiangCheng_gone"));
        prompt.button(QMessageBox::Ok);
        click(w, "RzBt_Save");
        Sql::execute(QStringLiteral("ALTER TABLE D_YiQiSheBei RENAME COLUMN LiangCheng_gone TO LiangCheng"));
        QCOMPARE(prompt.calls.size(), 1);
        // The refused save must change nothing, neither the range nor the picture, and both
        // changes have to remain pending in the window.
        QCOMPARE(stored(), jpeg);
        QVERIFY(w->recordEditing());
        // Nothing is entered again: this save has to carry the typed range and the deletion of the
        // picture together, and the file extension is emptied with it.
        click(w, "RzBt_Save");
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT LiangCheng FROM D_YiQiSheBei WHERE BianHao = 1")).toString(), QStringLiteral("0~600V"));
        QVERIFY(stored().isEmpty());
        QVERIFY(Sql::scalar(QStringLiteral("SELECT Ext FROM D_YiQiSheBei WHERE BianHao = 1")).toString().isEmpty());

    }

    // The register keeps its own font; Esc, in a box or on the list, neither hides nor closes it
    // in the MDI area; 退出 closes it with its subwindow.
    void escapeAndFont()
    {
        TestDb db;
        QVERIFY(db.ok());
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi(QSize(1280, 800));
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(&mdi.area));
        QCOMPARE(w->font().pixelSize(), 13);
        QVERIFY(w->font().families().contains(QStringLiteral("宋体")));
        // The box is tried on the record page and the list on its own page, since a widget on a
        // hidden page could not take the focus.
        for (const char *name : {"DBE_GuZiBianHao", "DBG_List"}) {
            QWidget *target = child(w, name);
            if (QString::fromLatin1(name) == QLatin1String("DBG_List"))
                w->RzPageControl()->setCurrentIndex(1);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            QCoreApplication::processEvents();
            QVERIFY2(Form_EquipmentCurtain() == w && w->isVisible(), name);
            QCOMPARE(mdi.area.subWindowList().size(), 1);
            QVERIFY(mdi.area.subWindowList().first()->isMaximized());
        }
        click(w, "RzBt_Exit");
        // The subwindow and its content may be deleted by posted events, so these are run before
        // the area is expected to be empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Form_EquipmentCurtain());
        QVERIFY(mdi.area.subWindowList().isEmpty());
        QVERIFY(!YiQiTaiZhangOpen);
        QVERIFY(prompt.calls.isEmpty());
    }

    // On a main window of 1366 x 768 the record page shows a third of its rows above the detail
    // lists; the splitter between them, dragged down to the bottom, gives the page the whole
    // height (the detail lists fold away), and the next register window opens with the splitter
    // where the user left it. (Last: the place is kept program-wide.)
    void splitterShowsRecordPage()
    {
        TestDb db;
        QVERIFY(db.ok());
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        // The height of 640 is what the area gets in a main window 768 high, once menu, bars and
        // frame have taken their part.
        ShownMdiArea mdi(QSize(1366, 640));
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(&mdi.area));
        auto *scroll = child<QScrollArea>(w, "TabSheet_Input");
        auto *split = child<QSplitter>(w, "Splitter_Detail");
        QWidget *panel = child(w, "Panel_Detail");
        // The visible height of the scroll area divided by the least height of the page inside it:
        // 1.0 means that the page fits without scrolling.
        const auto shownPart = [](QScrollArea *a) { return double(a->viewport()->height()) / a->widget()->minimumSizeHint().height(); };
        QVERIFY(shownPart(scroll) < 0.5);
        // Drag the handle down to the bottom.
        QSplitterHandle *handle = split->handle(1);
        // 500 pixels down is more than the splitter can give, so the handle stops at the end and
        // the lower part folds away. handle(1) is the one between the first and the second part.
        const QPoint from = handle->rect().center(), to = from + QPoint(0, 500);
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // The move is built by hand so that it carries the held left button; a splitter handle
        // ignores moves without it.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), handle->mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
        QCOMPARE(split->sizes().value(1), 0);
        QVERIFY2(shownPart(scroll) > 0.85, qPrintable(QString::number(shownPart(scroll))));
        // The list page keeps its own height for the lists.
        w->RzPageControl()->setCurrentIndex(1);
        // The list page has to give the detail lists their 175 even though they are folded away on
        // the record page, and going back must fold them again.
        QCOMPARE(panel->height(), 175);
        w->RzPageControl()->setCurrentIndex(0);
        QCOMPARE(split->sizes().value(1), 0);

        // The window is freed and opened anew, so the place of the splitter can come only from
        // what was kept program-wide. Splitter and handle are looked up again, since the old ones
        // went with the first window.
        MdiChild::free(w);
        QCoreApplication::processEvents();
        w = open();
        QCoreApplication::processEvents();
        split = child<QSplitter>(w, "Splitter_Detail");
        QCOMPARE(split->sizes().value(1), 0);
        QVERIFY(shownPart(child<QScrollArea>(w, "TabSheet_Input")) > 0.85);
        // Dragged back up, the lists are there again.
        handle = split->handle(1);
        // Pulling up by 250 pixels must unfold a part whose size is 0, so a user who folded the
        // lists away can get them back.
        const QPoint at = handle->rect().center(), up = at - QPoint(0, 250);
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QMouseEvent back(QEvent::MouseMove, QPointF(up), handle->mapToGlobal(QPointF(up)), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &back);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, up);
        QCoreApplication::processEvents();
        QVERIFY(child(w, "Panel_Detail")->height() > 200);
        QVERIFY(child(w, "RzPC_List")->isVisible());
        QVERIFY(prompt.calls.isEmpty());
    }
};

// Supplies main() with an application object and runs the slots in the order they are declared,
// which the splitter test relies on. The moc include after it is needed because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestEquipmentCurtain)
#include "tst_equipmentcurtain.moc"

