/*
 * Drives the repair request window with clicks, keys, pastes and input method events, and compares
 * its boxes, list, mode and messages with what T_BaoXiuJiLu holds afterwards. A test first
 * prepares the database, the current account and any rows it needs, then opens the window, because
 * the list and the buttons depend on the account and its privileges. Answers to message boxes and
 * dialogs are queued in a ScriptedPrompt before the action that raises them; a test that expects
 * silence queues nothing and checks that no prompt came unexpectedly. The window is not held by
 * the tests but looked up among the application's widgets, so one at most should exist at a time.
 */
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "common/CnDigits.h"
#include "data/DataSet.h"
#include "records/TaiZhang_BaoXiuJiLu_Frm.h"
#include "widgets/DataGrid.h"
#include "widgets/NullableDateEdit.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Searches all widgets of the application, hidden ones included, and gives the first window of
// this class or null. The tests also use the null to see that a closed window has really been
// destroyed.
TTaiZhang_BaoXiuJiLu_Form *window()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<TTaiZhang_BaoXiuJiLu_Form *>(w))
            return f;
    return nullptr;
}

// Opened as the main window's item opens it.
TTaiZhang_BaoXiuJiLu_Form *openWindow()
{
    // The window is opened by its name, so the openers have to be registered first. This happens
    // on every call, once or more per test run, so registering again must do no harm.
    Openers::registerAll();
    Openers::run(QStringLiteral("TTaiZhang_BaoXiuJiLu_Form"), nullptr);
    TTaiZhang_BaoXiuJiLu_Form *w = window();
    if (w)
        activate(w);
    return w;
}

// Chinese text arrives through the input method.
void typeText(QWidget *box, const QString &text)
{
    // The committed text goes in at the cursor and replaces a selection, but does not clear the
    // box. Callers that want to replace or append therefore select all or move the cursor to the
    // end first.
    box->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(box, &e);
}

// Pastes over the whole text of the box, as Ctrl+A and Ctrl+V do.
void paste(QWidget *box, const QString &text)
{
    // Goes through the clipboard and the keyboard because setting the text directly would pass by
    // the box's own handling of pastes, which the length and date tests are about.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// The column is found by its field name, so the click does not depend on the order of the columns.
// visualRect gives viewport coordinates, hence the click goes to the viewport and not to the view;
// the cell has to be scrolled into sight.
void clickCell(DataGrid *g, int row, const char *field)
{
    const QRect r = g->view()->visualRect(g->model()->index(row, g->model()->columnOf(QString::fromLatin1(field))));
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, r.center());
}

// Empties the box before typing, so the new date is not mixed with one already there, and ends the
// entry with Return as a user would.
void typeDate(NullableDateEdit *box, const QString &text)
{
    QLineEdit *e = box->dateEdit();
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// The handler is queued first because the click on the choose button opens the dialog and comes
// back only after it has been answered. The handler takes the first row; the tests set up a single
// instrument, so that is always A-1.
void chooseInstrument(ScriptedPrompt &prompt, QWidget *w)
{
    prompt.dialog([](QDialog *d) {
        selectRow(child<DataGrid>(d, "DBG_Choose"), 0);
        click(d, "RzBitB_Choose");
        return d->result();
    });
    click(w, "Bt_ChooseEquipment");
}

// Everything a request needs, typed into the new request's boxes.
void fillNew(ScriptedPrompt &prompt, TTaiZhang_BaoXiuJiLu_Form *w)
{
    // The new request has to be started before its boxes are filled. Afterwards the window is in
    // New mode with unsaved input, and nothing has been stored yet.
    click(w, "Bt_Add");
    chooseInstrument(prompt, w);
    typeText(child<QComboBox>(w, "Cb_BaoXiuBuMen")->lineEdit(), S("维修车间"));
    auto *form = child<QComboBox>(w, "Cb_TianXieBaoXiuDan");
    // Whatever the box already holds is selected, so that 是 replaces it and is not joined to it.
    form->lineEdit()->selectAll();
    typeText(form->lineEdit(), S("是"));
    typeDate(child<NullableDateEdit>(w, "DE_BaoXiuRiQi"), QStringLiteral("2025-03-15"));
    typeText(child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin"), S("摔坏"));
}

// Puts a request straight into the table, past the window and its checks. Instrument, department,
// form and date are fixed; what the tests vary is the account in Operator, which decides who sees
// the request, and the cause, which serves as the request's label in the lists compared.
void request(int key, int sequence, const QString &account, const QString &cause)
{
    Sql::execute(QStringLiteral("INSERT INTO T_BaoXiuJiLu (BianHao, Sequence, SheBeiID, SheBeiBianHao, BaoXiuBuMen, "
                                "TianXieBaoXiuDan, SunHuaiYuanYin, BaoXiuRiQi, Operator) "
                                "VALUES (:k, :s, 1, 'A-1', 'D', 'Y', :c, :d, :o)"),
                 {{":k", key}, {":s", sequence}, {":c", cause}, {":d", QDateTime(QDate(2025, 1, 2), QTime(0, 0))}, {":o", account}});
}

// The causes in the order the list shows them, so one comparison checks both which requests are
// visible and how they are sorted. The window must be open.
QStringList causes()
{
    QStringList out;
    TTaiZhang_BaoXiuJiLu_Form *w = window();
    for (int r = 0; r < w->list()->recordCount(); ++r)
        out << w->list()->valueAt(r, w->list()->fieldIndex(QStringLiteral("SunHuaiYuanYin"))).toString();
    return out;
}

// Makes the database refuse new requests while reading and updating go on as usual. PostgreSQL
// needs a function for the trigger to call; SQLite raises the error in the trigger's body.
// Requests that a test wants to have in the table must be inserted before this is called.
void refuseInserts()
{
    if (Db::isPostgres()) {
        Sql::execute("CREATE FUNCTION refuse_request() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
        Sql::execute("CREATE TRIGGER no_request BEFORE INSERT ON T_BaoXiuJiLu FOR EACH ROW EXECUTE FUNCTION refuse_request()");
    } else {
        Sql::execute("CREATE TRIGGER no_request BEFORE INSERT ON T_BaoXiuJiLu BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
}

}

class TestRepairRequests : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and every data row, also when a check has failed and the test returned
    // early. A window left open would be the one window() finds in the next test, still showing
    // the old state.
    void cleanup()
    {
        if (TTaiZhang_BaoXiuJiLu_Form *w = window())
            MdiChild::free(w);
    }

    // The window carries its capital-digit writer with its own substitutions, sorted.
    void capitalDigits()
    {
        TestDb db;
        QVERIFY(db.ok());
        SetCurrentZhangHao(QStringLiteral("Admin"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        auto *cn = w->findChild<TCnDigits *>(QStringLiteral("CnDigits1"));
        QVERIFY(cn);
        // The entries are in order of their code points, from 伍 (U+4F0D) to 零 (U+96F6), not in
        // order of the digits' values. The comparison is exact, so a new substitution has to be
        // put in at its sorted place.
        QCOMPARE(cn->Alias(), (QStringList{S("伍=五"), S("分=分"), S("叁=三"), S("壹=一"), S("拾=十"), S("捌=八"), S("时=点"),
                                           S("柒=七"), S("点=点"), S("玖=九"), S("秒=秒"), S("肆=四"), S("贰=二"), S("陆=六"),
                                           S("零=零")}));
        // The window uses its own list, so the built-in one must be off.
        QVERIFY(!cn->DefaultAlias());
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The checks in their order: the first box left empty is the one named.
    void checkOrder_data()
    {
        // The number is the position of the empty box in the lists of messages and box names
        // below; the three have to be kept in step.
        TestDb::addBackends<int>("empty", {{"code", 0}, {"department", 1}, {"form", 2}, {"date", 3}, {"cause", 4}});
    }
    void checkOrder()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(int, empty);
        // The clerk holds 20901 alone, which is enough to start a new request and save it.
        user(7, QStringLiteral("clerk"), {20901});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        click(w, "Bt_Add");
        if (empty != 0)
            chooseInstrument(prompt, w);
        if (empty != 1)
            typeText(child<QComboBox>(w, "Cb_BaoXiuBuMen")->lineEdit(), S("维修车间"));
        // The text is selected in every case: it is then either replaced by 否 or removed with
        // Delete, so that the box is truly empty for the third check.
        auto *form = child<QComboBox>(w, "Cb_TianXieBaoXiuDan");
        form->lineEdit()->selectAll();
        if (empty != 2)
            typeText(form->lineEdit(), S("否"));
        else
            QTest::keyClick(form->lineEdit(), Qt::Key_Delete);
        auto *date = child<NullableDateEdit>(w, "DE_BaoXiuRiQi");
        // Only this case touches the date. The last case has to get past the date check to reach
        // the one for the cause, so it also shows that a new request starts with a date already
        // filled in.
        if (empty == 3) {
            date->dateEdit()->selectAll();
            QTest::keyClick(date->dateEdit(), Qt::Key_Delete);
            QTest::keyClick(date->dateEdit(), Qt::Key_Return);
        }
        if (empty != 4)
            typeText(child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin"), S("摔坏"));
        const QStringList messages = {S("请选择设备信息！"), S("请输入报修部门！"), S("请选择是否填写报修单！"),
                                      S("请选择报修日期！"), S("请输入损坏原因！")};
        const QStringList boxes = {"Ed_SheBeiBianHao", "Cb_BaoXiuBuMen", "Cb_TianXieBaoXiuDan", "DE_BaoXiuRiQi",
                                   "Memo_SunHuaiYuanYin"};
        prompt.button(QMessageBox::Ok);
        click(w, "Bt_Save");
        // The message names the empty box and the focus goes there, so the user can type at once.
        // The request stays in New mode and nothing reaches the table.
        QCOMPARE(prompt.lastText(), messages.at(empty));
        QCOMPARE(focusedName(), boxes.at(empty));
        QCOMPARE(count("SELECT COUNT(*) FROM T_BaoXiuJiLu"), 0);
        QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::New);
    }

    // A refused write keeps the input as typed and unsaved; the next 保存 stores it, numbered 1.
    void failedSaveKeepsInput_data() { TestDb::addBackends(); }
    void failedSaveKeepsInput()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"), S("示波器"));
        // Only inserts into T_BaoXiuJiLu are refused, so choosing the instrument and filling the
        // boxes work as usual and the failure comes at the save itself.
        refuseInserts();
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        fillNew(prompt, w);
        prompt.button(QMessageBox::Ok);
        click(w, "Bt_Save");
        QCOMPARE(prompt.lastText(), S("存盘出错！"));
        QCOMPARE(count("SELECT COUNT(*) FROM T_BaoXiuJiLu"), 0);
        // After the failure the window must still count the input as unsaved. Were it marked as
        // saved, closing the window would drop the request without a question.
        QVERIFY(w->isDirty());
        QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::New);
        QCOMPARE(child<QLineEdit>(w, "Ed_SheBeiBianHao")->text(), QStringLiteral("A-1"));
        QCOMPARE(child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin")->toPlainText(), S("摔坏"));

        // PostgreSQL wants the table named when a trigger is dropped, SQLite takes the trigger's
        // name alone. Nothing is typed again before the second save, so what is stored is the
        // input that was kept.
        Sql::execute("DROP TRIGGER no_request" + QString(Db::isPostgres() ? " ON T_BaoXiuJiLu" : ""));
        click(w, "Bt_Save");
        QVERIFY(prompt.unexpected.isEmpty());
        Sql q("SELECT BianHao, Sequence, Operator, SheBeiMingCheng, BaoXiuBuMen, TianXieBaoXiuDan, BaoXiuRiQi, SunHuaiYuanYin "
              "FROM T_BaoXiuJiLu", {});
        QVERIFY(q.next());
        // Key and sequence are both 1: the refused attempt has not used up a number.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("clerk"));
        // The instrument's name was never typed; it comes from the instrument chosen in the
        // dialog.
        QCOMPARE(q.value(3).toString(), S("示波器"));
        QCOMPARE(q.value(4).toString(), S("维修车间"));
        QCOMPARE(q.value(5).toString(), S("是"));
        QCOMPARE(sqlDate(q.value(6)), QDate(2025, 3, 15));
        QCOMPARE(q.value(7).toString(), S("摔坏"));
        QVERIFY(!w->isDirty());
        QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::Browse);
    }

    // Without 20905 a user sees his own requests; 刷新 after the grant shows all; a re-login
    // shows the new account's requests and buttons; 修改 on an empty list is off.
    void visibility_data() { TestDb::addBackends(); }
    void visibility()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901, 20902, 20903});
        user(8, QStringLiteral("other"), {20902});
        instrument(1, QVariant(), QStringLiteral("A-1"));
        // The admin's request lies between the clerk's two, so the expected lists show the filter
        // and the order together: c3, c1 without it and c3, a2, c1 with it.
        request(1, 1, QStringLiteral("clerk"), QStringLiteral("c1"));
        request(2, 2, QStringLiteral("admin"), QStringLiteral("a2"));
        request(3, 3, QStringLiteral("clerk"), QStringLiteral("c3"));
        SetCurrentZhangHao(QStringLiteral("clerk"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QCOMPARE(causes(), (QStringList{"c3", "c1"}));
        QVERIFY(button(w, "Bt_Modify")->isEnabled());
        QVERIFY(button(w, "Bt_Delete")->isEnabled());
        // The privilege is given directly in the table, for the clerk's key 7, and the window is
        // not told. Refresh therefore has to read the privileges again and not just the requests.
        Sql::execute("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (7, 20905)");
        click(w, "Bt_Refresh");
        QCOMPARE(causes(), (QStringList{"c3", "a2", "c1"}));

        // Nothing is clicked here: the change of account alone has to bring the window up to date.
        // This account holds 20902, so 修改 is off because there is no request to edit and not
        // because the privilege is missing.
        SetCurrentZhangHao(QStringLiteral("other"));
        QVERIFY(causes().isEmpty());
        QVERIFY(!button(w, "Bt_Add")->isEnabled());
        QVERIFY(!button(w, "Bt_Modify")->isEnabled());
        QVERIFY(!button(w, "Bt_Delete")->isEnabled());
        // The boxes must be emptied along with the list, or the new account would go on seeing the
        // last account's request.
        QVERIFY(child<QLineEdit>(w, "Ed_SheBeiBianHao")->text().isEmpty());
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // A title's sort marker orders the list by its column, a second click reverses it; the shown
    // request stays current.
    void sortMarkers_data() { TestDb::addBackends(); }
    void sortMarkers()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901, 20902, 20903, 20905});
        instrument(1, QVariant(), QStringLiteral("A-1"));
        // The causes are chosen so that every order looks different: newest first gives a, c, b,
        // ascending a, b, c and descending c, b, a.
        request(1, 1, QStringLiteral("clerk"), QStringLiteral("b"));
        request(2, 2, QStringLiteral("clerk"), QStringLiteral("c"));
        request(3, 3, QStringLiteral("clerk"), QStringLiteral("a"));
        SetCurrentZhangHao(QStringLiteral("clerk"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QCOMPARE(causes(), (QStringList{"a", "c", "b"}));
        // Moves to the second request, cause c. Sorting takes it to the last place and then to the
        // first, so a window that kept the row number instead of the request would show another
        // cause.
        click(w, "Bt_Next");
        auto *grid = child<DataGrid>(w, "DBG_List");
        QHeaderView *h = grid->view()->horizontalHeader();
        const int column = grid->model()->columnOf(QStringLiteral("SunHuaiYuanYin"));
        QVERIFY(column >= 0);
        // The middle of the title, away from the edges where a press would start resizing the
        // column. sectionViewportPosition takes horizontal scrolling into account.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(causes(), (QStringList{"a", "b", "c"}));
        QCOMPARE(w->list()->value(QStringLiteral("SunHuaiYuanYin")).toString(), QStringLiteral("c"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(causes(), (QStringList{"c", "b", "a"}));
        QCOMPARE(child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin")->toPlainText(), QStringLiteral("c"));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Closing with unsaved input: Cancel keeps the window and the input, No closes it and drops it.
    void closeQuestion_data() { TestDb::addBackends(); }
    void closeQuestion()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        fillNew(prompt, w);
        // One answer is queued for each attempt to close, since the question comes up again as
        // long as the input is unsaved.
        prompt.button(QMessageBox::Cancel);
        click(w, "Bt_Close");
        QCOMPARE(prompt.lastText(), S("数据没有保存，保存数据？"));
        QVERIFY(window());
        QVERIFY(w->isDirty());
        prompt.button(QMessageBox::No);
        click(w, "Bt_Close");
        // The window may be destroyed only when the event loop runs again, so the check is
        // repeated until it is gone. From here on the pointer w must not be used.
        QTRY_VERIFY(!window());
        QCOMPARE(count("SELECT COUNT(*) FROM T_BaoXiuJiLu"), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Moving on from a changed request asks first: Cancel stays on it with the input, No moves on
    // and drops it, Yes stores it and moves on.
    void questionBeforeMove_data()
    {
        // Built by hand because each backend is combined with each answer, which gives six rows.
        // The row names show that 0 stands for SQLite and 1 for PostgreSQL.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("answer");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: Cancel", be) << b << int(QMessageBox::Cancel);
            QTest::addRow("%s: No", be) << b << int(QMessageBox::No);
            QTest::addRow("%s: Yes", be) << b << int(QMessageBox::Yes);
        }
    }
    void questionBeforeMove()
    {
        QFETCH(int, answer);
        TESSALY_OPEN_DB(db);
        // Here the clerk holds 20902 alone, which is enough to edit and store a request of his
        // own.
        user(7, QStringLiteral("clerk"), {20902});
        instrument(1, QVariant(), QStringLiteral("A-1"));
        // The list shows the newest first, so the request edited is the second one, at position 0,
        // and Bt_Next leads to the first one, at position 1.
        request(1, 1, QStringLiteral("clerk"), QStringLiteral("first"));
        request(2, 2, QStringLiteral("clerk"), QStringLiteral("second"));
        SetCurrentZhangHao(QStringLiteral("clerk"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        click(w, "Bt_Modify");
        auto *cause = child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin");
        // The text is committed at the cursor, so without this step it could land before the old
        // cause and not after it.
        cause->moveCursor(QTextCursor::End);
        typeText(cause, S("，又坏"));
        prompt.button(QMessageBox::StandardButton(answer));
        click(w, "Bt_Next");
        QCOMPARE(prompt.texts(), QStringList{S("数据没有保存，保存数据？")});
        // Read from the table and not from the window, so a change that is only on the screen does
        // not count as stored.
        const QString stored = Sql::scalar("SELECT SunHuaiYuanYin FROM T_BaoXiuJiLu WHERE BianHao = 2").toString();
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(w->list()->recNo(), 0);
            QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::Modify);
            QCOMPARE(cause->toPlainText(), S("second，又坏"));
            QVERIFY(w->isDirty());
            QCOMPARE(stored, QStringLiteral("second"));
        } else {
            QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::Browse);
            QVERIFY(!w->isDirty());
            QCOMPARE(stored, answer == QMessageBox::Yes ? S("second，又坏") : QStringLiteral("second"));
            // The list may be brought up to date only after the click has returned, so the
            // comparison is tried again for a while. It has to show the cause as stored: with the
            // addition after Yes, without it after No.
            QTRY_COMPARE(causes(), (QStringList{stored, QStringLiteral("first")}));
            QCOMPARE(w->list()->recNo(), 1);
            QCOMPARE(cause->toPlainText(), QStringLiteral("first"));
        }
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Saving the edit of a request deleted meanwhile fails and never stores it again.
    void editOfDeletedRequest_data() { TestDb::addBackends(); }
    void editOfDeletedRequest()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20902});
        instrument(1, QVariant(), QStringLiteral("A-1"));
        request(4, 4, QStringLiteral("clerk"), QStringLiteral("old"));
        SetCurrentZhangHao(QStringLiteral("clerk"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        click(w, "Bt_Modify");
        auto *cause = child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin");
        cause->moveCursor(QTextCursor::End);
        typeText(cause, S("，又坏"));
        // The row disappears behind the window's back, so the update finds nothing to change. That
        // is not an error to the database; the window has to notice it and report it as a failed
        // save.
        Sql::execute("DELETE FROM T_BaoXiuJiLu WHERE BianHao = 4");
        prompt.button(QMessageBox::Ok);
        click(w, "Bt_Save");
        QCOMPARE(prompt.lastText(), S("存盘出错！"));
        // The table stays empty: a save that fell back to inserting would bring the deleted
        // request back. The typed text stays in the box, still unsaved.
        QCOMPARE(count("SELECT COUNT(*) FROM T_BaoXiuJiLu"), 0);
        QCOMPARE(cause->toPlainText(), S("old，又坏"));
        QVERIFY(w->isDirty());
    }

    // A click on the list row the boxes show, while a request is being edited, asks as a click on
    // another row does and goes back to browsing that row; Cancel stays with the input.
    void clickOnShownRow_data()
    {
        // An answer of 0 means that no question is expected. The column changed matters only when
        // editing, since a new request is always filled in and so always has unsaved input.
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("newRequest");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: modify, changed, No", be) << b << false << true << int(QMessageBox::No);
            QTest::addRow("%s: modify, unchanged", be) << b << false << false << 0;
            QTest::addRow("%s: new, changed, Cancel", be) << b << true << true << int(QMessageBox::Cancel);
            QTest::addRow("%s: new, changed, Yes", be) << b << true << true << int(QMessageBox::Yes);
        }
    }
    void clickOnShownRow()
    {
        QFETCH(bool, newRequest);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901, 20902});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"));
        request(1, 1, QStringLiteral("clerk"), QStringLiteral("old"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        auto *cause = child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin");
        if (newRequest) {
            fillNew(prompt, w);
        } else {
            click(w, "Bt_Modify");
            if (changed) {
                cause->moveCursor(QTextCursor::End);
                typeText(cause, S("，又坏"));
            }
        }
        // An answer is queued only where a question is due. A question in the unchanged case would
        // turn up as unexpected, and one that fails to come in the other cases is caught by the
        // comparison of the texts.
        if (answer)
            prompt.button(QMessageBox::StandardButton(answer));
        // The list has just one request, which is already its current row. The click therefore
        // changes no row, and the window has to react to the click itself.
        clickCell(child<DataGrid>(w, "DBG_List"), 0, "SunHuaiYuanYin");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.texts(), answer ? QStringList{S("数据没有保存，保存数据？")} : QStringList());
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::New);
            QCOMPARE(cause->toPlainText(), S("摔坏"));
            QVERIFY(w->isDirty());
            return;
        }
        QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::Browse);
        QVERIFY(!w->isDirty());
        // Yes is used only with a new request, which makes two; in the other cases that get here
        // the old request is the only one.
        QCOMPARE(count("SELECT COUNT(*) FROM T_BaoXiuJiLu"), answer == QMessageBox::Yes ? 2 : 1);
        // After Yes the new request is the newest and so takes the first row, and the boxes show
        // it. After No, or without a change, they show the old one.
        QCOMPARE(cause->toPlainText(), answer == QMessageBox::Yes ? S("摔坏") : QStringLiteral("old"));
        // The old request keeps its cause in every case, so the new one was added and not written
        // over it.
        QCOMPARE(Sql::scalar("SELECT SunHuaiYuanYin FROM T_BaoXiuJiLu WHERE BianHao = 1").toString(), QStringLiteral("old"));
    }

    // 报修日期 takes the register's date forms. An impossible date, typed or pasted, is told by the
    // field when saving, stays in the box as it was put in and stores nothing until it is mended.
    void requestDate_data()
    {
        // An invalid QDate in stored means that the input has to be refused; a valid one is the
        // date that must reach the table. The leap day of 2024 is accepted and that of 2023 is
        // not, and full-width digits are refused although they read as a proper date.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QDate>("stored");
        for (int b : {0, 1}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: typed, 30 February", be) << b << "2025-02-30" << false << QDate();
            QTest::addRow("%s: typed, month 13", be) << b << "2025-13-01" << false << QDate();
            QTest::addRow("%s: typed, half a date", be) << b << "2025-03" << false << QDate();
            QTest::addRow("%s: typed, one-digit month and day", be) << b << "2025-2-3" << false << QDate(2025, 2, 3);
            QTest::addRow("%s: typed, leap day without separators", be) << b << "20240229" << false << QDate(2024, 2, 29);
            QTest::addRow("%s: pasted, as shown", be) << b << "2025-03-16" << true << QDate(2025, 3, 16);
            QTest::addRow("%s: pasted, 29 February of 2023", be) << b << "2023-02-29" << true << QDate();
            QTest::addRow("%s: pasted, full-width", be) << b << S("２０２５－０３－１６") << true << QDate();
            QTest::addRow("%s: pasted, words", be) << b << S("见附件") << true << QDate();
        }
    }
    void requestDate()
    {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(QDate, stored);
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        fillNew(prompt, w);
        auto *date = child<NullableDateEdit>(w, "DE_BaoXiuRiQi");
        if (pasted) {
            paste(date->dateEdit(), input);
        } else {
            // fillNew has already put in 2025-03-15. With everything selected the first key
            // replaces it, so the box holds the test's input alone.
            QTest::keyClick(date->dateEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date->dateEdit(), input);
        }
        // The box takes even impossible input unchanged; it neither filters nor corrects it. The
        // judgement comes only at the save.
        QCOMPARE(date->dateEdit()->text(), input);
        const bool refused = !stored.isValid();
        if (refused)
            prompt.button(QMessageBox::Ok);
        click(w, "Bt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        if (!refused) {
            QVERIFY(prompt.texts().isEmpty());
            QCOMPARE(sqlDate(Sql::scalar("SELECT BaoXiuRiQi FROM T_BaoXiuJiLu")), stored);
            QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::Browse);
            return;
        }
        // The message quotes the input just as it was entered, so the user can see what was not
        // understood.
        QCOMPARE(prompt.texts(), QStringList{S("报修日期：“%1”不是有效的日期，请按 年-月-日 重新输入。").arg(input)});
        QCOMPARE(date->dateEdit()->text(), input);
        QCOMPARE(count("SELECT COUNT(*) FROM T_BaoXiuJiLu"), 0);
        QCOMPARE(w->mode(), TTaiZhang_BaoXiuJiLu_Form::Mode::New);
        QCOMPARE(focusedName(), QStringLiteral("DE_BaoXiuRiQi"));
        // The refusal must leave the window usable: a date typed over the wrong one is stored by
        // the next save, and the number of messages stays at one.
        QTest::keyClick(date->dateEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date->dateEdit(), QStringLiteral("2025-02-28"));
        click(w, "Bt_Save");
        QCOMPARE(prompt.texts().size(), 1);
        QCOMPARE(sqlDate(Sql::scalar("SELECT BaoXiuRiQi FROM T_BaoXiuJiLu")), QDate(2025, 2, 28));
    }

    // Long pastes: 损坏原因 is cut at its 500 characters; 报修部门 keeps its first 100 and says so;
    // 报修人员 takes nothing. What is stored fits the columns.
    void longPastes_data() { TestDb::addBackends(); }
    void longPastes()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        fillNew(prompt, w);
        auto *cause = child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin");
        // U+20000 lies outside the basic plane and takes two QChars, so the paste is 600
        // characters but 900 QChars long. The limit counts characters: 300 and 200 make 500, which
        // is 700 QChars. Counting QChars would stop after 100 of the second kind, and could cut a
        // pair in half elsewhere.
        paste(cause, QString(300, QChar(0x574F)) + QString::fromUcs4(U"\U00020000").repeated(300));
        const QString held = QString(300, QChar(0x574F)) + QString::fromUcs4(U"\U00020000").repeated(200);
        QCOMPARE(cause->toPlainText(), held);
        // At the limit a typed character goes nowhere.
        QTest::keyClicks(cause, QStringLiteral("x"));
        QCOMPARE(cause->toPlainText(), held);

        auto *department = child<QComboBox>(w, "Cb_BaoXiuBuMen");
        prompt.button(QMessageBox::Ok);
        paste(department->lineEdit(), QString(150, QChar(0x90E8)));
        // The message may come only after the paste has been handled, so the test lets events run
        // until the queued answer has been used, for a second at most.
        QVERIFY(QTest::qWaitFor([&] { return prompt.pending() == 0; }, 1000));
        QCOMPARE(prompt.texts(), QStringList{S("报修部门：最多可输入 100 个字符，多出的文字没有输入。")});
        QCOMPARE(department->currentText(), QString(100, QChar(0x90E8)));

        auto *reporter = child<QLineEdit>(w, "Ed_BaoXiuRenYuan");
        // 32767 is the greatest length a QLineEdit accepts by default, so its length limit would
        // not keep this text out. The box has to refuse the paste altogether and keep the
        // account's name.
        paste(reporter, QString(32767, QLatin1Char('r')));
        QCOMPARE(reporter->text(), QStringLiteral("clerk"));

        click(w, "Bt_Save");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // The one message is still that of the department; the save itself, with texts that now
        // fit, asks and reports nothing.
        QCOMPARE(prompt.texts().size(), 1);
        Sql q("SELECT SunHuaiYuanYin, BaoXiuBuMen, BaoXiuRenYuan FROM T_BaoXiuJiLu", {});
        QVERIFY(q.next());
        // Reading the cause back whole shows that the column holds 500 characters even when 200 of
        // them are surrogate pairs.
        QCOMPARE(q.value(0).toString(), cause->toPlainText());
        QCOMPARE(q.value(1).toString(), QString(100, QChar(0x90E8)));
        QCOMPARE(q.value(2).toString(), QStringLiteral("clerk"));
    }

    // A NUL in 损坏原因 is refused by the box's name; nothing is stored until it is taken out.
    void unstorableCause_data() { TestDb::addBackends(); }
    void unstorableCause()
    {
        TESSALY_OPEN_DB(db);
        user(7, QStringLiteral("clerk"), {20901});
        SetCurrentZhangHao(QStringLiteral("clerk"));
        instrument(1, QVariant(), QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        TTaiZhang_BaoXiuJiLu_Form *w = openWindow();
        QVERIFY(w);
        fillNew(prompt, w);
        auto *cause = child<QPlainTextEdit>(w, "Memo_SunHuaiYuanYin");
        // The NUL is joined on as a QChar of its own, in the middle of the text, so it cannot be
        // taken for the end of the string. PostgreSQL cannot store it in a text column.
        paste(cause, QStringLiteral("ab") + QChar(0) + QStringLiteral("c"));
        prompt.button(QMessageBox::Ok);
        click(w, "Bt_Save");
        QCOMPARE(prompt.lastText(), S("损坏原因：文字中含有空字符（NUL），不能保存，请删去后重新输入。"));
        // The cast is there because QCOMPARE wants both sides to have the same type.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cause));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM T_BaoXiuJiLu")).toInt(), 0);
        // Typing over the whole text is what removes the NUL; the save after it must go through
        // without another message.
        QTest::keyClick(cause, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cause, QStringLiteral("abc"));
        click(w, "Bt_Save");
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SunHuaiYuanYin FROM T_BaoXiuJiLu")).toString(), QStringLiteral("abc"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }
};

// Makes a full QApplication, which the widgets, the clipboard and the focus checks need. The moc
// file has to be included at the end because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestRepairRequests)
#include "tst_repairrequests.moc"
