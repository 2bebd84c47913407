/*
 * Drives the tool and fixture registers through their real windows and checks what the user sees
 * against what lands in the database. Each test opens a database, fills the dictionaries, stores
 * the rows it needs, sets up a scripted prompt and a shown MDI area, and only then opens a
 * register, so the window loads data that already exists. Input goes in as key presses and mouse
 * clicks, because much of the checked behaviour hangs on focus moves, Enter, Tab and closing.
 * Answers to questions are queued before the action that raises them, and afterwards both the
 * recorded texts and the SQL tables are compared.
 */
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "ToolFixture.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "common/DictionaryNotifier.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "tools/BiaoZhunWuZhi_Query_Frm.h"
#include "tools/Query_JiaJu_Frm.h"
#include "tools/TaiZhang_JiaJu_Frm.h"
#include "tools/ToolDetailLists.h"
#include "tools/Unit_Form_StandardGoodsCurtain.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace toolfixture;

namespace {

// Both registers share one form class, so the window is found by its object name, which equals the
// opener's target. The result is null when the opener refuses, when no subwindow carries the name,
// or when the widget is of another class; callers check it before going on.
TForm_StandardGoodsCurtain *openRegister(const char *target)
{
    if (!Openers::run(QString::fromLatin1(target), nullptr))
        return nullptr;
    for (QMdiSubWindow *s : MdiArea()->subWindowList())
        if (s->widget()->objectName() == QLatin1String(target)) {
            // Focus checks and keys sent to the focused widget need an active window, so the area
            // is activated before the form is handed out.
            activate(MdiArea());
            return qobject_cast<TForm_StandardGoodsCurtain *>(s->widget());
        }
    return nullptr;
}

void typeInto(QWidget *w, const char *name, const QString &text) { type(child<QLineEdit>(w, name), text); }

// Typed as the box shows a date, then Enter.
void typeDate(QWidget *w, const char *name, const QString &text)
{
    // The keys go to the line edit inside the date box. Selecting comes after focusing, so that
    // Backspace removes the whole old date, and Return makes the box take the new one at once; a
    // refusal therefore shows up before this helper returns.
    QLineEdit *e = child<NullableDateEdit>(w, name)->dateEdit();
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Chooses the entry from the drop-down with the keyboard, as the user does.
void chooseEntry(QWidget *w, const char *name, const QString &text)
{
    // Home goes to entry 0 and each Down moves one further, so an entry at index 2 takes two
    // presses. The closing comparison catches a list that did not follow the keys. A failed check
    // here leaves only this helper, and the calling test runs on with the failure recorded.
    auto *box = child<QComboBox>(w, name);
    box->setFocus();
    const int target = box->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

QString shownDate(QWidget *w, const char *name) { return child<NullableDateEdit>(w, name)->text(); }

// A history cell clicked, then F2: its editor, holding the focus.
QWidget *openCell(DataGrid *g, int row, const QString &field)
{
    // The column is looked up by field name, so the test does not depend on the order of the
    // grid's columns. The click makes the cell current, which F2 needs to act on it. The result is
    // null if no editor opened, and callers check for that.
    const QModelIndex idx = g->model()->index(row, g->model()->columnOf(field));
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->visualRect(idx).center());
    QTest::keyClick(g->view(), Qt::Key_F2);
    return g->view()->indexWidget(idx);
}

// Over the whole text of the box that has the focus: key by key, Chinese through the input method.
void retypeHere(const QString &text)
{
    // Works on whichever box has the focus, so the caller must click or open it first. Ctrl+A
    // selects the old text and the first key typed replaces it. An empty text types nothing and so
    // leaves the old content in place.
    QWidget *box = QApplication::focusWidget();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    QTest::keyClick(box, Qt::Key_Delete);
    // Simulated key clicks cover only ASCII, so text such as "市计量所" arrives as one committed
    // string, the way an input method delivers it. The event is sent, not posted, so the box holds
    // the text when the helper returns.
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(box, &e);
}

void showTab(QWidget *w, int index)
{
    // The tab is switched by a click on the tab bar, so focus moves as it does for a user.
    QTabBar *bar = child<QTabWidget>(w, "RzPC_List")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

}

// The tests share no window or prompt: each builds its own. Two globals, the current account and
// AllowEdit, do outlive a test and are therefore set again before each one.
class TestToolRegister : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test; openRegister finds its windows through the openers
    // registered here.
    void initTestCase() { Openers::registerAll(); }
    void init()
    {
        // Runs before every test and every data row. AllowEdit must be set here as well as at the
        // end of the test that turns it off, since a failed check returns early and would leave it
        // off for the tests that follow.
        SetCurrentZhangHao(QStringLiteral("Admin"));
        AllowEdit = true;
    }

    // A fixture typed with a tool's code is refused and nothing is added; with a code of its own
    // it is stored as a fixture; saving it again with the code unchanged passes.
    void codeOverBothKinds_data() { TestDb::addBackends(); }
    void codeOverBothKinds()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The stored row is a tool, of kind 1, while the window opened below is the fixture
        // register, of kind 2. Both kinds live in D_BiaoZhunWuZhi.
        tool(1, QStringLiteral("GJ-001"));
        // The prompt is declared before the area, so it is destroyed after it and can still answer
        // while the windows go down.
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TTaiZhang_JiaJu_Form");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("夹具台账"));
        // The tool stored above is not listed, as a register loads only its own kind.
        QCOMPARE(w->record()->recordCount(), 0);
        click(w, "RzBt_Add");
        QCOMPARE(focusedName(), QStringLiteral("DBE_WuZhiBianHao"));
        // Lower case and a trailing blank are deliberate: "gj-001 " must still count as the same
        // code as "GJ-001". The refusal leaves the text in the box exactly as typed and puts the
        // focus back there.
        typeInto(w, "DBE_WuZhiBianHao", QStringLiteral("gj-001 "));
        chooseEntry(w, "DBCB_WuZhiMingCheng", QStringLiteral("卡尺"));
        prompt.form(true);
        click(w, "RzBt_Save");
        QCOMPARE(prompt.texts(), QStringList{"该设备编码已存在,请重新输入!"});
        QCOMPARE(focusedName(), QStringLiteral("DBE_WuZhiBianHao"));
        QCOMPARE(child<QLineEdit>(w, "DBE_WuZhiBianHao")->text(), QStringLiteral("gj-001 "));
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 1);

        // Forgets the recorded refusal, so that the empty check below speaks only for the second
        // save.
        prompt.clear();
        typeInto(w, "DBE_WuZhiBianHao", QStringLiteral("JJ-001"));
        click(w, "RzBt_Save");
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi WHERE TaiZhangType = 2 AND WuZhiBianHao = 'JJ-001'"), 1);
        // The record now exists under JJ-001, so this save meets its own code in the table. The
        // duplicate check must leave out the record being saved, or no stored record could be
        // changed again.
        typeInto(w, "DBE_XingHaoGuiGe", QStringLiteral("0-150"));
        click(w, "RzBt_Save");
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(Sql::scalar("SELECT XingHaoGuiGe FROM D_BiaoZhunWuZhi WHERE WuZhiBianHao = 'JJ-001'").toString(), "0-150");
    }

    // A changed calibration date adds exactly one history row with the body the box shows; an
    // unchanged save adds none.
    void calibrationHistory_data() { TestDb::addBackends(); }
    void calibrationHistory()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The calibration body is stored as id 2, whose dictionary name is 市计量所. The history row
        // is expected to hold that name, not the id.
        tool(1, QStringLiteral("GJ-001"), 1, {{"JianDingRiQi", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"JianDingBuMen", 2}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        typeDate(w, "DBDE_JianDingRiQi", QStringLiteral("2025-03-01"));
        click(w, "RzBt_Save");
        Sql q;
        q.exec(QStringLiteral("SELECT JianDingRiQi, JianDingDanWei FROM C_B_JianDingRiQi"));
        QVERIFY(q.next());
        QCOMPARE(sqlDate(q.value(0)), QDate(2025, 3, 1));
        QCOMPARE(q.value(1).toString(), QStringLiteral("市计量所"));
        QVERIFY(!q.next());
        QCOMPARE(w->detailLists()->sets()->dataSet(ToolDetailSets::Calibration)->recordCount(), 1);
        // The first save has nothing changed and the second changes only another field. Neither
        // touches the calibration date, so the count of history rows must stay at 1.
        click(w, "RzBt_Save");
        typeInto(w, "DBE_ZeRenRen", QStringLiteral("王五"));
        click(w, "RzBt_Save");
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi"), 1);
        QVERIFY(prompt.calls.isEmpty());
    }

    // An impossible calibration date is refused in the register's words; the box and the stored
    // row keep the date they had, and no history row is written.
    void impossibleCalibrationDate_data() { TestDb::addBackends(); }
    void impossibleCalibrationDate()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(1, QStringLiteral("GJ-001"), 1, {{"JianDingRiQi", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        prompt.form(true);
        // February has no 30th, so the Return at the end of typeDate raises the message. The box
        // then falls back to the stored 2024-03-01, and the save below finds no changed date to
        // record in the history.
        typeDate(w, "DBDE_JianDingRiQi", QStringLiteral("2025-02-30"));
        QCOMPARE(prompt.texts(), QStringList{"无效日期,请重新输入！"});
        QCOMPARE(shownDate(w, "DBDE_JianDingRiQi"), QStringLiteral("2024-03-01"));
        QCOMPARE(focusedName(), QStringLiteral("DBDE_JianDingRiQi"));
        prompt.clear();
        click(w, "RzBt_Save");
        QCOMPARE(sqlDate(Sql::scalar("SELECT JianDingRiQi FROM D_BiaoZhunWuZhi")), QDate(2024, 3, 1));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JianDingRiQi"), 0);
    }

    // 单价 shows "#,#00.00" and takes the plain number typed; a number past its column is told
    // by the caption the box has on the page.
    void priceBox_data() { TestDb::addBackends(); }
    void priceBox()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(1, QStringLiteral("GJ-001"), 1, {{"DanJia", 5}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        auto *box = child<QLineEdit>(w, "DBE_DanJia");
        // The format asks for at least two digits before the point and exactly two after it, so 5
        // shows as 05.00 and 1234.5 as 1,234.50. Only the display is shaped: the stored value is
        // compared as the plain number 1234.5.
        QCOMPARE(box->text(), QStringLiteral("05.00"));
        typeInto(w, "DBE_DanJia", QStringLiteral("1234.5"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->text(), QStringLiteral("1,234.50"));
        click(w, "RzBt_Save");
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(Sql::scalar("SELECT DanJia FROM D_BiaoZhunWuZhi").toDouble(), 1234.5);
        prompt.form(true);
        // Twenty nines are more than the column holds. Leaving the box brings one message, and the
        // digits stay as typed, without grouping, so the user can correct them.
        typeInto(w, "DBE_DanJia", QString(20, QLatin1Char('9')));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(prompt.calls.size(), 1);
        QVERIFY2(prompt.texts().first().contains(QStringLiteral("单 价(元)")), qPrintable(prompt.texts().first()));
        QCOMPARE(box->text(), QString(20, QLatin1Char('9')));
    }

    // The next check date follows the typed cycle and date, clamped at month ends.
    void nextCheckDate_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("next");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            // The expected date is the calibration date plus the cycle in months, clamped to the
            // month's last day, less one day. 2023-01-31 plus 1 month clamps to 2023-02-28 and
            // gives 2023-02-27; 2023-01-01 plus 14 months is 2024-03-01 and gives the leap day
            // 2024-02-29. Clamping after taking the day off would give other results.
            QTest::addRow("%s: 31st into February", be) << b << "1" << "2023-01-31" << "2023-02-27";
            QTest::addRow("%s: to leap February", be) << b << "14" << "2023-01-01" << "2024-02-29";
            QTest::addRow("%s: 31st into April", be) << b << "1" << "2023-03-31" << "2023-04-29";
            QTest::addRow("%s: a year", be) << b << "12" << "2023-05-15" << "2024-05-14";
        }
    }
    void nextCheckDate()
    {
        QFETCH(QString, cycle);
        QFETCH(QString, date);
        QFETCH(QString, next);
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(1, QStringLiteral("GJ-001"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        // The cycle goes in first, so it is already in its box when Enter on the date triggers the
        // calculation.
        typeInto(w, "DBE_JianDingZhouQi", cycle);
        typeDate(w, "DBDE_JianDingRiQi", date);
        QCOMPARE(shownDate(w, "DBDE_XiaCiJianDingRiQi"), next);
        // Emptying the cycle and changing the date leaves it.
        typeInto(w, "DBE_JianDingZhouQi", QString());
        typeDate(w, "DBDE_JianDingRiQi", QStringLiteral("2020-01-01"));
        // Without a cycle there is nothing to add to 2020-01-01, so the date worked out before is
        // neither cleared nor recalculated, and it is also what the save writes.
        QCOMPARE(shownDate(w, "DBDE_XiaCiJianDingRiQi"), next);
        click(w, "RzBt_Save");
        QCOMPARE(sqlDate(Sql::scalar("SELECT XiaCiJianDingRiQi FROM D_BiaoZhunWuZhi")), QDate::fromString(next, Qt::ISODate));
    }

    // Delete asks with the code, then removes the record with its three detail sets.
    void deleteWithDetails_data() { TestDb::addBackends(); }
    void deleteWithDetails()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        const int key = tool(2, QStringLiteral("JJ-001"));
        // SBBH ties a detail row to the key of its tool. One row goes into each detail table
        // before the window opens, so the register loads them and the delete has something to
        // remove in all three.
        Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH) VALUES (:k)"), {{":k", key}});
        Sql::execute(QStringLiteral("INSERT INTO C_B_JieYongJiLv (SBBH) VALUES (:k)"), {{":k", key}});
        Sql::execute(QStringLiteral("INSERT INTO C_B_BaoFeiJiLv (SBBH) VALUES (:k)"), {{":k", key}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TTaiZhang_JiaJu_Form");
        QVERIFY(w);
        QCOMPARE(w->detailLists()->sets()->dataSet(ToolDetailSets::Borrow)->recordCount(), 1);
        prompt.form(true);
        click(w, "RzBt_Delete");
        QCOMPARE(prompt.texts(), QStringList{"确定要删除设备编码为: \nJJ-001 的记录吗?"});
        for (const char *t : {"D_BiaoZhunWuZhi", "C_B_JianDingRiQi", "C_B_JieYongJiLv", "C_B_BaoFeiJiLv"})
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), 0);
        // The data set in memory must be emptied along with the tables, or the page would go on
        // showing rows of a deleted record.
        QCOMPARE(w->detailLists()->sets()->dataSet(ToolDetailSets::Borrow)->recordCount(), 0);
    }

    // Choosing "可控" clears the borrower and the borrow date; Delete in a drop-down clears it;
    // the navigation says where it stops.
    void stateDeleteKeyAndNavigation_data() { TestDb::addBackends(); }
    void stateDeleteKeyAndNavigation()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The first record starts with state 1, a borrower, a borrow date and a department, so
        // that each clearing below has a value to remove. The second record gives the navigation
        // somewhere to go.
        tool(1, QStringLiteral("GJ-001"), 1, {{"ZhuangTai", 1}, {"JieYongRen", QStringLiteral("张三")},
                                              {"JieYongRiQi", QDateTime(QDate(2025, 4, 1), QTime(0, 0))}, {"ShiYongBuMen", 1}});
        tool(1, QStringLiteral("GJ-002"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        QCOMPARE(child<QComboBox>(w, "DBCB_JieYongRen")->currentText(), QStringLiteral("张三"));
        chooseEntry(w, "DBCB_ZhuangTai", QStringLiteral("可控"));
        QCOMPARE(child<QComboBox>(w, "DBCB_JieYongRen")->currentIndex(), -1);
        QCOMPARE(shownDate(w, "DBDE_JieYongRiQi"), QString());
        auto *dept = child<QComboBox>(w, "DBCB_ShiYongBuMen");
        dept->setFocus();
        QTest::keyClick(dept, Qt::Key_Delete);
        QVERIFY(w->record()->value("ShiYongBuMen").isNull());
        click(w, "RzBt_Save");
        Sql q;
        q.exec(QStringLiteral("SELECT JieYongRen, JieYongRiQi, ShiYongBuMen, ZhuangTai FROM D_BiaoZhunWuZhi WHERE WuZhiBianHao = 'GJ-001'"));
        QVERIFY(q.next());
        // Cleared fields must reach the table as NULL, not as empty text or zero. State 2 is the
        // id of 可控.
        QVERIFY(q.value(0).isNull() && q.value(1).isNull() && q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 2);
        // Clearing the borrower this way must not write a borrow history row.
        QCOMPARE(rows("SELECT COUNT(*) FROM C_B_JieYongJiLv"), 0);

        // Two answers serve three clicks: First is pressed on the first record and prompts, Last
        // moves silently to GJ-002, and Next prompts because it is already at the end.
        prompt.form(true).form(true);
        click(w, "RzBt_First");
        click(w, "RzBt_Last");
        click(w, "RzBt_Next");
        QCOMPARE(prompt.texts(), QStringList({"已经是首记录!", "已经是最后一条记录!"}));
        QCOMPARE(w->record()->value("WuZhiBianHao").toString(), QStringLiteral("GJ-002"));
        typeInto(w, "Edit_Locate", QStringLiteral("GJ-001"));
        click(w, "RzBt_Locate");
        QCOMPARE(w->record()->value("WuZhiBianHao").toString(), QStringLiteral("GJ-001"));

        // The list sorts by the titles of the record's own columns; a name shown through a
        // dictionary leaves the order.
        auto *grid = child<DataGrid>(w, "DBG_List");
        auto order = [w] { return w->record()->valueAt(0, "WuZhiBianHao").toString(); };
        QHeaderView *h = grid->view()->horizontalHeader();
        // The header's signal is emitted directly, so the column need not be scrolled into view.
        // The first call sorts ascending and puts GJ-001 in row 0, the second reverses it, and the
        // lookup column changes neither the order nor the sort field.
        auto clickTitle = [&](const char *field) { emit h->sectionClicked(grid->model()->columnOf(QLatin1String(field))); };
        clickTitle("WuZhiBianHao");
        QCOMPARE(order(), QStringLiteral("GJ-001"));
        clickTitle("WuZhiBianHao");
        QCOMPARE(order(), QStringLiteral("GJ-002"));
        clickTitle("Lookup_WZMC");
        QCOMPARE(order(), QStringLiteral("GJ-002"));
        QCOMPARE(grid->sortField(), QStringLiteral("WuZhiBianHao"));
    }

    // 保 管 人 edits the custodian and 所用位置 the place of use; the calibration-body chooser's
    // name is stored as the body's id; the lists take new dictionary entries when an editor
    // says so; without the edit right 增   加 and 删   除 do nothing.
    void boxesChooserAndLookups_data() { TestDb::addBackends(); }
    void boxesChooserAndLookups()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(1, QStringLiteral("GJ-001"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        QStringList captions;
        for (const char *b : {"RzBt_Add", "RzBt_Save", "RzBt_Cancel", "RzBt_Delete", "RzBt_Query", "RzBt_Exit"})
            captions << button(w, b)->text();
        QCOMPARE(captions, QStringList({"增   加", "保  存", "取  消", "删   除", "查  询", "退   出"}));
        QCOMPARE(button(w, "Bt_Choose_JianDingBuMen")->text(), QStringLiteral("选择检定部门"));
        typeInto(w, "DBE_BaoGuanRen", QStringLiteral("赵六"));
        typeInto(w, "DBE_SuoYongWeiZhi", QStringLiteral("二号库"));
        // The chooser is driven by this function while the click on the button is still being
        // handled, so it has to be queued first. Part of the name, "市计量", is enough to find 市计量所.
        prompt.dialog([](QDialog *d) {
            type(child<QLineEdit>(d, "Edit_MC"), QStringLiteral("市计量"));
            click(d, "RzBitB_Choose");
            return d->result();
        });
        click(w, "Bt_Choose_JianDingBuMen");
        QCOMPARE(child<QComboBox>(w, "DBCB_JianDingBuMen")->currentText(), QStringLiteral("市计量所"));
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        Sql q;
        q.exec(QStringLiteral("SELECT BaoGuanRen, SuoYongWeiZhi, JieYongRen, JianDingBuMen FROM D_BiaoZhunWuZhi"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("赵六"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("二号库"));
        // The borrower must stay NULL, which shows that the custodian's name did not land in the
        // borrower's column.
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 2);

        // The new state is written straight to the table, so the open drop-down does not know it.
        // It appears only after the notification that names its dictionary.
        Sql::execute(QStringLiteral("INSERT INTO J_WuZhiZhuangTai (BianHao, WuZhiZhuangTai) VALUES (9, '送检')"));
        QCOMPARE(child<QComboBox>(w, "DBCB_ZhuangTai")->findText(QStringLiteral("送检")), -1);
        DictionaryNotifier::notify(DictionaryNotifier::Register::Tools, QStringLiteral("ADOD_WuZhiZhuangTai"));
        QVERIFY(child<QComboBox>(w, "DBCB_ZhuangTai")->findText(QStringLiteral("送检")) >= 0);

        // No answer is queued for Delete, because without the right it must stop before asking.
        // The count is checked both in the window and in the table.
        AllowEdit = false;
        click(w, "RzBt_Add");
        click(w, "RzBt_Delete");
        QCOMPARE(w->record()->recordCount(), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 1);
        AllowEdit = true;
    }

    // 查  询 opens the query of the register's own kind; GongJuTaiZhangOpen holds while either
    // register is open; closing asks about unsaved input first.
    void queryFlagAndClose_data() { TestDb::addBackends(); }
    void queryFlagAndClose()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        // These pointers turn null when the window is destroyed, which is how the test tells a
        // closed register from one that stayed open.
        QPointer<TForm_StandardGoodsCurtain> tools = openRegister("TForm_StandardGoodsCurtain");
        QPointer<TForm_StandardGoodsCurtain> fixtures = openRegister("TTaiZhang_JiaJu_Form");
        QVERIFY(tools && fixtures);
        QVERIFY(GongJuTaiZhangOpen);
        click(fixtures, "RzBt_Query");
        QVERIFY(qobject_cast<TQuery_JiaJu_Form *>(mdi.area.activeSubWindow()->widget()));

        click(fixtures, "RzBt_Add");
        typeInto(fixtures, "DBE_WuZhiBianHao", QStringLiteral("JJ-9"));
        // The answer is No, so the window closes and the new record JJ-9 is dropped.
        prompt.form(false);
        click(fixtures, "RzBt_Exit");
        // A window set to delete itself goes through a deferred delete, which is delivered here by
        // hand; without this the pointer would still be set at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(prompt.texts(), QStringList{"数据还没保存，是/否保存？"});
        QVERIFY(fixtures.isNull());
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunWuZhi"), 0);
        // One register is closed and the other still open, so the flag must hold. It may drop only
        // with the last of the two.
        QVERIFY(GongJuTaiZhangOpen);
        click(tools, "RzBt_Exit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tools.isNull());
        QVERIFY(!GongJuTaiZhangOpen);
    }

    // Text typed into a history cell and not taken yet (no Tab, no Enter) is taken when the window
    // closes without the focus leaving the cell (Ctrl+W, the title bar), so the close question
    // asks about it; a date the cell refuses is told and keeps the window open with the typed text.
    void typedCellOnClose_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // An empty refusal marks a row whose text is taken and saved; otherwise it holds the exact
        // words expected, and the window must stay open.
        QTest::addColumn<QString>("refusal");
        const QString impossible = S("检定日期：“2025-02-30”不是有效的日期，请按 年-月-日 重新输入。");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: Ctrl+W, text", be) << b << false << "JianDingDanWei" << S("市计量所") << QString();
            QTest::addRow("%s: title bar, text", be) << b << true << "JianDingDanWei" << S("市计量所") << QString();
            QTest::addRow("%s: Ctrl+W, date", be) << b << false << "JianDingRiQi" << "2025-03-15" << QString();
            QTest::addRow("%s: Ctrl+W, impossible date", be) << b << false << "JianDingRiQi" << "2025-02-30" << impossible;
            QTest::addRow("%s: title bar, impossible date", be) << b << true << "JianDingRiQi" << "2025-02-30" << impossible;
        }
    }
    void typedCellOnClose()
    {
        QFETCH(bool, titleBar);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TESSALY_OPEN_DB(db);
        dictionaries();
        const int key = tool(1, QStringLiteral("GJ-001"));
        // The history row starts with another body and no date, so either typed value is a real
        // change, and a refused date can be recognised by the column still being NULL.
        Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingDanWei) VALUES (:k, :d)"), {{":k", key}, {":d", S("省计量院")}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        QPointer<TForm_StandardGoodsCurtain> w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        auto *grid = child<DataGrid>(w, "DBG_JianDing");
        QVERIFY(openCell(grid, 0, field));
        // The text is left in the open editor with no Tab or Enter, and neither way of closing
        // below moves the focus first. Closing itself has to take the text over.
        retypeHere(typed);
        if (refusal.isEmpty())
            prompt.form(true);
        else
            prompt.button(QMessageBox::Ok);
        if (titleBar)
            mdi.area.activeSubWindow()->close();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        Sql q;
        // Read after the attempt to close, so it shows what was saved, or that nothing was.
        q.exec(QStringLiteral("SELECT JianDingDanWei, JianDingRiQi FROM C_B_JianDingRiQi"));
        QVERIFY(q.next());
        if (refusal.isEmpty()) {
            QCOMPARE(prompt.texts(), QStringList{S("检定记录数据已更改，是/否保存？")});
            QVERIFY(w.isNull());
            if (field == QLatin1String("JianDingDanWei"))
                QCOMPARE(q.value(0).toString(), typed);
            else
                QCOMPARE(sqlDate(q.value(1)), QDate::fromString(typed, Qt::ISODate));
            return;
        }
        QCOMPARE(prompt.texts(), QStringList{refusal});
        QVERIFY(w);
        // The focus sits in the line edit inside the date box, so the box itself is its parent.
        // Finding it focused, with 2025-02-30 still in it, shows that the editor outlived the
        // refused close.
        auto *editor = qobject_cast<NullableDateEdit *>(QApplication::focusWidget()->parentWidget());
        QVERIFY(editor);
        QCOMPARE(editor->dateEdit()->text(), typed);
        QVERIFY(q.value(1).isNull());
    }

    // 检定周期(月) takes whole months from 0 to 1200, as the instrument register's cycles do:
    // anything else is told by its caption when the box is left and again when saving, stays in
    // the box, and the stored cycle stays.
    void cycleBox_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        // Refused rows expect 7, the cycle the record is stored with before the window opens. The
        // rows 1200 and 1201 sit on either side of the upper limit.
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: 0", be) << b << "0" << 0 << false;
            QTest::addRow("%s: 12", be) << b << "12" << 12 << false;
            QTest::addRow("%s: 1200", be) << b << "1200" << 1200 << false;
            QTest::addRow("%s: 1201", be) << b << "1201" << 7 << true;
            QTest::addRow("%s: 5000", be) << b << "5000" << 7 << true;
            QTest::addRow("%s: -3", be) << b << "-3" << 7 << true;
            QTest::addRow("%s: 12.5", be) << b << "12.5" << 7 << true;
        }
    }
    void cycleBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(1, QStringLiteral("GJ-001"), 1, {{"JianDingZhouQi", 7}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        auto *box = child<QLineEdit>(w, "DBE_JianDingZhouQi");
        QTest::mouseClick(box, Qt::LeftButton);
        retypeHere(typed);
        const QString message = S("检定周期(月)：只能输入 0 到 1200 之间的整数，请重新输入。");
        // Two answers are needed, one for leaving the box and one for saving. The checks below
        // expect one message after Tab and two after the save, so leaving must not tell it twice
        // and saving must not pass over it.
        if (refused)
            prompt.button(QMessageBox::Ok).button(QMessageBox::Ok);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(prompt.texts(), refused ? QStringList{message} : QStringList());
        QCOMPARE(box->text(), typed);
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.texts(), refused ? QStringList({message, message}) : QStringList());
        QCOMPARE(Sql::scalar("SELECT JianDingZhouQi FROM D_BiaoZhunWuZhi").toInt(), stored);
    }

    // 单 价(元) keeps the column's four decimals: typing stops at the fourth; a paste with more is
    // refused in words and the box keeps what it had.
    void priceDecimals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        // Pasted rows with too many decimals expect 5.0, the price the record starts with; the
        // typed row with five decimals expects 1.2345, as its last digit never gets in.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        const QString tooMany = S("单 价(元)：最多 4 位小数");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: typed, four decimals", be) << b << "1.2345" << false << 1.2345 << QString();
            QTest::addRow("%s: typed, five decimals", be) << b << "1.23456" << false << 1.2345 << QString();
            QTest::addRow("%s: pasted, four decimals", be) << b << "1,234.5678" << true << 1234.5678 << QString();
            QTest::addRow("%s: pasted, five decimals", be) << b << "1.23456" << true << 5.0 << tooMany;
            QTest::addRow("%s: pasted, many decimals", be) << b << "0.1234567890123" << true << 5.0 << tooMany;
        }
    }
    void priceDecimals()
    {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(double, stored);
        QFETCH(QString, message);
        TESSALY_OPEN_DB(db);
        dictionaries();
        tool(1, QStringLiteral("GJ-001"), 1, {{"DanJia", 5}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        auto *box = child<QLineEdit>(w, "DBE_DanJia");
        QTest::mouseClick(box, Qt::LeftButton);
        if (!message.isEmpty())
            prompt.button(QMessageBox::Ok);
        if (pasted) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            // The message for a paste may come up after the key press has returned, so the test
            // waits up to a second for the queued answer to be used. Rows without a message have
            // nothing pending and go on at once.
            QVERIFY(QTest::qWaitFor([&] { return prompt.pending() == 0; }, 1000) || message.isEmpty());
            QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
            if (!message.isEmpty())
                QCOMPARE(box->text(), QStringLiteral("05.00"));
        } else {
            retypeHere(input);
            // Both typed inputs come to "1.2345", six characters: the shorter one whole, the
            // longer one without its fifth decimal.
            QCOMPARE(box->text(), input.left(6));
        }
        QTest::keyClick(box, Qt::Key_Tab);
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // Checked again after Tab and the save, because a refused paste must be told once and
        // leave nothing behind that raises a second message.
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(Sql::scalar("SELECT DanJia FROM D_BiaoZhunWuZhi").toDouble(), stored);
    }

    // 检定结果 is chosen from 合格 and 不合格; a stored other result is shown and kept until one
    // is chosen. 借用人 and 归还人 offer the borrowers' names and take a typed one.
    void historyChoices_data() { TestDb::addBackends(); }
    void historyChoices()
    {
        TESSALY_OPEN_DB(db);
        dictionaries();
        // Adds a second borrower beside the 张三 from the dictionaries. In this table the name shown
        // in the list is held by FangZhiDiDian.
        Sql::execute(QStringLiteral("INSERT INTO J_JieYongRen (BianHao, FangZhiDiDian) VALUES (2, :n)"), {{":n", S("李四")}});
        const int key = tool(1, QStringLiteral("GJ-001"));
        // 待定 is not one of the two offered results, so the editor has to add it for this row to
        // keep it from being lost.
        Sql::execute(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingJieGuo) VALUES (:k, :r)"), {{":k", key}, {":r", S("待定")}});
        Sql::execute(QStringLiteral("INSERT INTO C_B_JieYongJiLv (SBBH) VALUES (:k)"), {{":k", key}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TForm_StandardGoodsCurtain *w = openRegister("TForm_StandardGoodsCurtain");
        QVERIFY(w);
        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };

        auto *calibrations = child<DataGrid>(w, "DBG_JianDing");
        auto *result = qobject_cast<QComboBox *>(openCell(calibrations, 0, QStringLiteral("JianDingJieGuo")));
        QVERIFY(result);
        QVERIFY(!result->isEditable());
        QCOMPARE(items(result), QStringList({S("待定"), S("合格"), S("不合格")}));
        QCOMPARE(result->currentText(), S("待定"));
        // Leaving the editor without a choice must not mark the data set as modified, or merely
        // looking at an old result would bring up the save question.
        QTest::keyClick(result, Qt::Key_Tab);
        QVERIFY(!w->detailLists()->sets()->dataSet(ToolDetailSets::Calibration)->isModified());
        // The cell is opened afresh, since the earlier pointer belongs to an editor that has
        // closed. From 待定 at index 0, two Down presses pass 合格 and reach 不合格.
        result = qobject_cast<QComboBox *>(openCell(calibrations, 0, QStringLiteral("JianDingJieGuo")));
        QVERIFY(result);
        QTest::keyClick(result, Qt::Key_Down);
        QTest::keyClick(result, Qt::Key_Down);
        QCOMPARE(result->currentText(), S("不合格"));
        QTest::keyClick(result, Qt::Key_Tab);

        // The borrow grid is on the second tab and must be showing before a cell in it can be
        // clicked.
        showTab(w, 1);
        auto *borrows = child<DataGrid>(w, "DBG_JieYong");
        auto *borrower = qobject_cast<QComboBox *>(openCell(borrows, 0, QStringLiteral("JieYongRen")));
        QVERIFY(borrower);
        QVERIFY(borrower->isEditable());
        QCOMPARE(items(borrower), QStringList({S("张三"), S("李四")}));
        // 王五 is not in the list, so this checks that a free name is taken; the cell after it takes
        // a name from the list instead.
        type(borrower->lineEdit(), S("王五"));
        QTest::keyClick(borrower->lineEdit(), Qt::Key_Tab);
        auto *returner = qobject_cast<QComboBox *>(openCell(borrows, 0, QStringLiteral("GuiHuanRen")));
        QVERIFY(returner);
        QTest::keyClick(returner, Qt::Key_Down);
        QCOMPARE(returner->currentText(), S("张三"));
        QTest::keyClick(returner, Qt::Key_Tab);
        // One save writes the changes of both history grids, although only the borrow tab is
        // showing.
        click(w, "RzBt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(Sql::scalar("SELECT JianDingJieGuo FROM C_B_JianDingRiQi").toString(), S("不合格"));
        Sql q;
        q.exec(QStringLiteral("SELECT JieYongRen, GuiHuanRen FROM C_B_JieYongJiLv"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), S("王五"));
        QCOMPARE(q.value(1).toString(), S("张三"));
    }
};

// Creates the application object the widgets need and runs the test slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestToolRegister)
#include "tst_toolregister.moc"
