/*
 * Works the user manager, the user editor and the password dialog the way a person does: a
 * scripted login, a menu item, then mouse and keys, with the tables read afterwards to see what
 * was stored. The windows nest, and so do the handlers: the one for the list queues the one for
 * the editor before it presses the button that opens the editor. What the windows showed is mostly
 * gathered as strings and compared after the menu call has returned. Most tests also check there
 * that no window or question went without a scripted answer.
 */
#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "admin/Add_User_Frm.h"
#include "admin/Sys_UserManager_Frm.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Privilege.h"
#include "core/PasswordHash.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
using Handler = std::function<void(QDialog *)>;

// Opens a modal window from the main menu and drives it; the window's own modal windows are
// answered from inside handler.
void fromMenu(TForm_Main &w, ScriptedPrompt &prompt, const char *item, const Handler &handler)
{
    // The answer is queued before trigger(), which comes back after the window has been dealt
    // with; code after fromMenu() can thus rely on what handler collected. The window's own result
    // is passed on, so it counts as closed the way handler closed it.
    prompt.dialog([handler](QDialog *d) {
        handler(d);
        return d->result();
    });
    QAction *a = w.action(QString::fromLatin1(item));
    QVERIFY2(a->isEnabled(), item);
    a->trigger();
}

// The next modal window (the user editor from the list) is driven by handler.
void next(ScriptedPrompt &prompt, const Handler &handler)
{
    // Queues the handler and returns at once; it runs at the later click that opens the window.
    // When activate() reports failure the handler is skipped, since keys sent to a window without
    // focus would go astray.
    prompt.dialog([handler](QDialog *d) {
        if (activate(d))
            handler(d);
        return d->result();
    });
}

// Account and password are captured by value, because the handler runs later, inside ShowLogin().
// The account is set as edit text, so a name in another letter case than the list's, such as
// "admin", can be given.
ScriptedPrompt::DialogHandler loginAs(const QString &account, const QString &password)
{
    return [account, password](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(account);
        d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(password);
        d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
        return d->result();
    };
}

// Clicks into the box and types over what it holds: ASCII as keys, other text through the
// input method.
void typeInto(QLineEdit *e, const QString &text)
{
    // The click gives the box the focus, and select all plus Delete empties it, so an empty text
    // leaves an empty box.
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    // One character outside ASCII sends the whole text through the input method: "wang" arrives as
    // four keys, 张三 as a single commit.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(e, text);
        return;
    }
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(e, &ev);
}

// Types into the box that has the focus, then Enter.
void typeAndEnter(const QString &text)
{
    // Nothing is clicked here: the text goes wherever the last step left the focus, which is how
    // the Enter order of a page is tested. An empty text presses Enter alone and leaves the box as
    // it is.
    QWidget *f = QApplication::focusWidget();
    if (!text.isEmpty()) {
        if (auto *e = qobject_cast<QLineEdit *>(f); e && text.front().unicode() >= 128) {
            QInputMethodEvent ev;
            ev.setCommitString(text);
            QCoreApplication::sendEvent(e, &ev);
        } else {
            QTest::keyClicks(f, text);
        }
    }
    pressKey(Qt::Key_Return);
}

// Clicks the tab itself. Page 0 is 用户信息, 1 is 用户权限, 2 is 允许查看的部门; the page must be in front before
// its boxes or trees can be clicked.
void showPage(QDialog *d, int page)
{
    QTabBar *bar = child<QTabWidget>(d, "RzPageControl_User")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

// Clicks the node or item and toggles its tick with Space, as the keyboard does.
template <class View, class Item> void toggle(View *view, Item *item)
{
    // The click makes the item current, and Space acts on the current item. The click position
    // comes from the item's rectangle in the view, so the page with the view has to be showing
    // first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
    QTest::keyClick(view, Qt::Key_Space);
}

// Searches the whole tree by exact text and takes the first hit. Null means the tree has no such
// node, which one test uses to show that a hidden privilege is not listed.
QTreeWidgetItem *node(QDialog *d, const QString &name)
{
    const auto found = child<QTreeWidget>(d, "RzCheckTree_Privilege")->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The comparison respects letter case, so "Admin" and "ADMIN" are two different rows; -1 when the
// account is not listed.
int rowOf(DataSet *ds, const QString &account)
{
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->valueAt(r, QStringLiteral("UserZhangHao")).toString() == account)
            return r;
    return -1;
}

// A click on the first column makes the row current, and the list's buttons act on the current
// row.
void clickRow(DataGrid *g, int row)
{
    QTableView *v = g->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(g->model()->index(row, 0)).center());
}

// Sorted by privilege, so two results can be compared as lists whatever order the rows were
// written in.
QList<int> privileges(int user)
{
    QList<int> out;
    Sql q;
    q.exec(QStringLiteral("SELECT PRIVILEGE_ID FROM Staff_Privilege WHERE PARTY_ROLE_ID = :u ORDER BY PRIVILEGE_ID"), {{":u", user}});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Inserts straight into the tables, past the editor and its checks. The password is stored as
// given, so a caller who wants a login to work passes a hash. States as the tests show them: 0 is
// 使用中, 1 waits for 授权, 2 is 暂停使用. Granted ids are written one by one, with no parent added.
void addUser(int id, const QString &account, const QString &pass, int state, const QList<int> &granted)
{
    Sql::execute(QStringLiteral("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                                "VALUES (:id, :a, :a2, :p, :s, :c)"),
                 {{":id", id}, {":a", account}, {":a2", account}, {":p", pass}, {":s", state}, {":c", false}});
    for (int p : granted)
        Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (:u, :p)"),
                     {{":u", id}, {":p", p}});
}

// A column name cannot be a bound parameter, so it is joined into the statement and has to be a
// literal from the test; the account is bound.
QVariant stored(const char *column, const QString &account)
{
    return Sql::scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM Sys_Users WHERE UserZhangHao = :a"),
                       {{":a", account}});
}

int userCount() { return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM Sys_Users")).toInt(); }

// Windows and questions that found no answer (a plain OK box needs none).
QStringList unanswered(const ScriptedPrompt &prompt)
{
    // Two passes. The first takes windows and other entries that are not message boxes. The second
    // takes message boxes that offered more than OK: a forgotten answer to 数据没有保存，保存数据？ is
    // reported, an unscripted 旧密码错误！ with its single button is not.
    QStringList out;
    for (const QString &u : prompt.unexpected)
        if (!u.startsWith(QLatin1String("message: ")))
            out << u;
    for (const ScriptedPrompt::Call &c : prompt.calls)
        if (c.kind == QLatin1String("message") && c.buttons != QMessageBox::Ok && prompt.unexpected.contains("message: " + c.text))
            out << c.text;
    return out;
}

bool on(QDialog *d, const char *name) { return child<QPushButton>(d, name)->isEnabled(); }
}

// QVERIFY and QCOMPARE return from the function they stand in. One that fails inside a window
// handler ends that handler and marks the test as failed, but the lines after fromMenu() still
// run.
class TestUsers : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, as the windows opened from the menu and by Openers::run()
    // are found through this registration.
    void initTestCase() { Openers::registerAll(); }

    // A new user typed from 新增: the account with blanks around, two items of 基础信息, a
    // department of both dictionaries; Enter walks the page and ends in 确定. The row, a hash
    // of the password, the group's parent granted; the user then logs in with those menus.
    void newUser_data() { TestDb::addBackends(); }
    void newUser()
    {
        TESSALY_OPEN_DB(db);
        // 计量室 goes into both dictionaries, so four rows hold three different names, and the
        // editor's list must show three.
        for (const char *n : {"计量室", "质检科"})
            Sql::execute(QStringLiteral("INSERT INTO J_ShiYongBuMen (BuMenMingCheng) VALUES (:n)"), {{":n", S(n)}});
        for (const char *n : {"计量室", "设备处"})
            Sql::execute(QStringLiteral("INSERT INTO J_PeiShuDanWei (PeiShuDanWei) VALUES (:n)"), {{":n", S(n)}});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());

        QStringList walk;
        QStringList departments;
        QString listed;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            QCOMPARE(list->objectName(), S("TSys_UserManager_Form"));
            QCOMPARE(list->windowTitle(), S("用户管理"));
            // Queued here, run at the click on RzBt_Add further down. Turning the two around would
            // open the editor with no one to drive it.
            next(prompt, [&](QDialog *d) {
                walk << focusedName();
                QCOMPARE(child<QComboBox>(d, "DBCB_UserState")->currentText(), S("使用中"));
                QVERIFY(!child<QCheckBox>(d, "DBChk_ChangPass")->isChecked());
                auto *tabs = child<QTabWidget>(d, "RzPageControl_User");
                QCOMPARE(tabs->tabText(0) + '|' + tabs->tabText(1) + '|' + tabs->tabText(2), S("用户信息|用户权限|允许查看的部门"));

                showPage(d, 1);
                QCOMPARE(child<QTreeWidget>(d, "RzCheckTree_Privilege")->topLevelItem(0)->text(0), S("所有权限"));
                QCOMPARE(node(d, S("基础信息"))->checkState(0), Qt::Unchecked);   // a new user holds nothing
                toggle(child<QTreeWidget>(d, "RzCheckTree_Privilege"), node(d, S("仪器名称")));
                toggle(child<QTreeWidget>(d, "RzCheckTree_Privilege"), node(d, S("仪器状态")));
                // Two items of the group are ticked and others are not, so the group shows a
                // partial tick. Saving still grants the group itself, which is id 1 beside 101 and
                // 102 below.
                QCOMPARE(node(d, S("基础信息"))->checkState(0), Qt::PartiallyChecked);

                showPage(d, 2);
                auto *depts = child<QListWidget>(d, "RzCheckList_BuMen");
                for (int i = 0; i < depts->count(); ++i)
                    departments << depts->item(i)->text();
                toggle(depts, depts->findItems(S("计量室"), Qt::MatchExactly).first());

                showPage(d, 0);
                // The blanks around the name must be gone in the stored row: the queries below
                // look for 'zhangsan'. The privileges and departments were done first so that the
                // Enter walk can start in this box and run to the end undisturbed.
                typeInto(child<QLineEdit>(d, "DBE_UserZhangHao"), S("  zhangsan  "));
                QCOMPARE(child<QLineEdit>(d, "DBE_UserPass")->echoMode(), QLineEdit::Password);
                // Enter alone: the account is already typed, and its box was noted as the first
                // stop when the window opened.
                typeAndEnter({});
                // Password, confirmation and name, in the order Enter reaches them. The box is
                // noted before the typing, since Enter moves the focus on. With the account, the
                // sex, three more boxes and the check box this makes the nine names compared
                // below.
                for (const char *text : {"pw#1", "pw#1", "张三"}) {
                    walk << focusedName();
                    typeAndEnter(S(text));
                }
                walk << focusedName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // 男
                pressKey(Qt::Key_Return);
                for (const char *text : {"计量室", "主管", "zs@example.com"}) {
                    walk << focusedName();
                    typeAndEnter(S(text));
                }
                walk << focusedName();
                pressKey(Qt::Key_Return);   // on 用户不能更改密码: 确定
            });
            click(list, "RzBt_Add");
            // Read while the list is still open: the user just added is its current record.
            auto *ds = static_cast<TSys_UserManager_Form *>(list)->users();
            listed = ds->value("UserZhangHao").toString() + '|' + ds->value("Cal_UserState").toString();
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(walk.join(' '), S("DBE_UserZhangHao DBE_UserPass DBE_UserPass_QR DBE_UserName DBCB_Sex DBE_Dept DBE_Duty "
                                   "DBE_E_mail DBChk_ChangPass"));
        QCOMPARE(departments.size(), 3);   // both dictionaries, each name once
        QVERIFY(departments.contains(S("设备处")) && departments.contains(S("质检科")));
        QCOMPARE(listed, S("zhangsan|使用中"));

        Sql q;
        q.exec(QStringLiteral("SELECT UserID, UserName, Sex, Dept, Duty, E_mail, UserState, ChangPass, GLBMPrivilege, UserPass "
                              "FROM Sys_Users WHERE UserZhangHao = 'zhangsan'"));
        QVERIFY(q.next());
        // The seed holds one user, Admin with id 1, so the new one gets 2.
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(QStringList({q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                              q.value(5).toString()}).join('|'),
                 S("张三|男|计量室|主管|zs@example.com"));
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(sqlBool(q.value(7)), false);
        // The department ticked on the third page, stored by name.
        QCOMPARE(q.value(8).toString(), S("计量室"));
        QVERIFY(PasswordHash::isHash(q.value(9).toString()));
        QVERIFY(PasswordHash::verify(q.value(9).toString(), S("pw#1")));
        QCOMPARE(privileges(2), (QList<int>{1, 101, 102}));

        // The same main window takes a second login, so its menus must now follow the new account:
        // a granted item is on, one not granted is off, and so is a whole menu without a grant.
        prompt.dialog(loginAs(S("zhangsan"), S("pw#1")));
        QVERIFY(w.ShowLogin());
        QVERIFY(w.action(S("N_SheBeiMingCheng"))->isEnabled());
        QVERIFY(!w.action(S("N_SheBeiDengJi"))->isEnabled());
        QVERIFY(!w.menu(S("N_YeWuTaiZhang"))->menuAction()->isEnabled());
    }

    // Reopened and 确定 without a change: Staff_Privilege stays as it was. The seed's Admin holds
    // everything; the other user holds part of a group and a shown privilege whose children are
    // all hidden (a leaf of the tree as shown, so it is ticked and kept).
    void reopenKeepsGrants_data()
    {
        TestDb::addBackends<QString>("account", {{"seed Admin", S("Admin")}, {"leaf with hidden children", S("Meter")}});
    }
    void reopenKeepsGrants()
    {
        QFETCH(QString, account);
        TESSALY_OPEN_DB(db);
        // A group 50 with the visible privilege 5001, whose one child 500101 is hidden. The tree
        // therefore shows 5001 as a leaf. The user Meter gets all three, plus part of group 1.
        Sql::execute(QStringLiteral("INSERT INTO Privilege (Privilege_Id, Parent_Privilegeid, Privilege_Name, IsVisible, PRIVILEGE_ORDER) "
                                    "VALUES (50, NULL, '附加', 1, 9), (5001, 50, '附加：可见', 1, 1), (500101, 5001, '附加：隐藏', 0, 1)"));
        addUser(2, S("Meter"), PasswordHash::hash(S("m")), 0, {1, 101, 50, 5001, 500101});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        const int user = stored("UserID", account).toInt();
        // Taken before the editor opens, to be compared with the rows after 确定.
        const QList<int> before = privileges(user);
        const QString passBefore = stored("UserPass", account).toString();

        QString shown;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            auto *grid = child<DataGrid>(list, "DBG_Users");
            next(prompt, [&](QDialog *d) {
                // For Admin the account and state boxes are disabled, so the focus starts in the
                // password box instead of the account box.
                const bool admin = account == QLatin1String("Admin");
                QCOMPARE(child<QLineEdit>(d, "DBE_UserZhangHao")->isEnabled(), !admin);
                QCOMPARE(child<QComboBox>(d, "DBCB_UserState")->isEnabled(), !admin);
                QCOMPARE(focusedName(), admin ? S("DBE_UserPass") : S("DBE_UserZhangHao"));
                QVERIFY(child<QLineEdit>(d, "DBE_UserPass")->text().isEmpty());   // no password is shown
                showPage(d, 1);
                // Adds one digit per node: 0 not ticked, 1 partly, 2 ticked. Meter gives 12022:
                // group 1 partly, 101 ticked, 102 not, then 50 and 5001 ticked. Admin gives 22200,
                // as the seed has no grant for the added group.
                for (const char *n : {"基础信息", "仪器名称", "仪器状态", "附加", "附加：可见"})
                    shown += QString::number(node(d, S(n))->checkState(0));
                QVERIFY(!node(d, S("附加：隐藏")));
                click(d, "RzBt_Ok");
            });
            doubleClickCell(grid, rowOf(static_cast<TSys_UserManager_Form *>(list)->users(), account), "UserZhangHao");
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(shown, account == QLatin1String("Admin") ? S("22200") : S("12022"));
        // Equal lists mean that 500101 was kept too, although the tree has no node for it. A save
        // that wrote back just the ticked nodes would lose it.
        QCOMPARE(privileges(user), before);
        // Both password boxes were left empty, which keeps the stored password of an existing
        // user.
        QCOMPARE(stored("UserPass", account).toString(), passBefore);
    }

    // 确定 on the editor checks the account, then its uniqueness (without regard to case), then
    // the confirmation, each on the 用户信息 page with the focus on its box. The close question
    // keeps, saves or drops; a new user's empty password is stored hashed.
    void warnings_data() { TestDb::addBackends(); }
    void warnings()
    {
        TESSALY_OPEN_DB(db);
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QStringList seen;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            next(prompt, [&](QDialog *d) {
                auto *tabs = child<QTabWidget>(d, "RzPageControl_User");
                // Forgets earlier calls, presses 确定 and notes the message, the page in front and
                // the focused box as text@page:box.
                auto press = [&] {
                    prompt.calls.clear();
                    click(d, "RzBt_Ok");
                    seen << prompt.lastText() + '@' + QString::number(tabs->currentIndex()) + ':' + focusedName();
                };
                // Starts on another page, so the 0 in the first result shows that the editor came
                // back to 用户信息 by itself.
                showPage(d, 2);
                press();
                // Matches the seed's Admin once the blanks are cut and the letter case is ignored.
                typeInto(child<QLineEdit>(d, "DBE_UserZhangHao"), S(" ADMIN "));
                press();
                typeInto(child<QLineEdit>(d, "DBE_UserZhangHao"), S("li"));
                typeInto(child<QLineEdit>(d, "DBE_UserPass"), S("a"));
                typeInto(child<QLineEdit>(d, "DBE_UserPass_QR"), S("b"));
                showPage(d, 1);
                press();
                // Still 1: the three refused attempts stored nothing.
                seen << QString::number(userCount());

                prompt.button(QMessageBox::Cancel);
                pressKey(Qt::Key_Escape);
                // A copy, because the calls grow with the next key. It is noted as text, button
                // set and whether the editor is still open; after Cancel it must be.
                const ScriptedPrompt::Call question = prompt.calls.last();
                seen << question.text + '|' + QString::number(question.buttons.toInt()) + '|' + QString::number(d->isVisible());
                // Yes saves: the confirmation still differs, so the dialog stays.
                prompt.button(QMessageBox::Yes);
                pressKey(Qt::Key_Escape);
                seen << prompt.lastText() + '|' + QString::number(d->isVisible());
                // With both boxes empty the confirmation agrees again, so Yes can save and the
                // editor closes.
                typeInto(child<QLineEdit>(d, "DBE_UserPass"), QString());
                typeInto(child<QLineEdit>(d, "DBE_UserPass_QR"), QString());
                prompt.button(QMessageBox::Yes);
                pressKey(Qt::Key_Escape);
                seen << QString::number(d->isVisible());
            });
            click(list, "RzBt_Add");
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        const int ync = (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel).toInt();
        QCOMPARE(seen, QStringList({S("登录名不能为空，请输入登录名！@0:DBE_UserZhangHao"),
                                    S("已有相同登录名，请重新输入！@0:DBE_UserZhangHao"),
                                    S("确认密码错误，请重新确认或输入新密码！@0:DBE_UserPass_QR"), S("1"),
                                    S("数据没有保存，保存数据？|%1|1").arg(ync),
                                    S("确认密码错误，请重新确认或输入新密码！|1"), S("0")}));
        const QString hash = stored("UserPass", S("li")).toString();
        QVERIFY(PasswordHash::isHash(hash));
        // The empty password is stored as a hash that an empty input verifies against, not as an
        // empty column.
        QVERIFY(PasswordHash::verify(hash, QString()));
        // No node was ticked, so the new user, id 2, holds nothing.
        QVERIFY(privileges(2).isEmpty());
    }

    // A change of letter case alone is the same account and passes (the user's own row does not
    // count); another account in another case is refused.
    void caseOnlyRename_data() { TestDb::addBackends(); }
    void caseOnlyRename()
    {
        TESSALY_OPEN_DB(db);
        addUser(2, S("Meter"), QString(), 0, {});
        // The account that the second edit collides with.
        addUser(3, S("Other"), QString(), 0, {});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QStringList seen;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            auto *ds = static_cast<TSys_UserManager_Form *>(list)->users();
            auto *grid = child<DataGrid>(list, "DBG_Users");
            next(prompt, [&](QDialog *d) {
                // Differs from the user's own stored name in case alone, so the uniqueness check
                // must leave out the row being edited; "0" notes that the editor closed.
                typeInto(child<QLineEdit>(d, "DBE_UserZhangHao"), S("METER"));
                click(d, "RzBt_Ok");
                seen << QString::number(d->isVisible());
            });
            clickRow(grid, rowOf(ds, S("Meter")));
            click(list, "RzBt_Edit");
            seen << ds->value("UserZhangHao").toString();
            next(prompt, [&](QDialog *d) {
                typeInto(child<QLineEdit>(d, "DBE_UserZhangHao"), S("other"));
                click(d, "RzBt_Ok");
                seen << prompt.lastText();
                // The refused name is still in the box, so closing asks about unsaved data. No
                // drops it, and the row keeps METER.
                prompt.button(QMessageBox::No);
                click(d, "RzBt_Cancel");
            });
            // No row is clicked again: after the first save the list still stands on the same
            // user.
            click(list, "RzBt_Edit");
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(seen, QStringList({S("0"), S("METER"), S("已有相同登录名，请重新输入！")}));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserZhangHao FROM Sys_Users WHERE UserID = 2")).toString(), S("METER"));
    }

    // admin in any letter case keeps its state and stays; the state buttons follow the row and
    // post at once; the editor keeps the account and the state of such an account. The user
    // manager opens for "Admin" alone, even when asked for directly.
    void protectedAndStates_data() { TestDb::addBackends(); }
    void protectedAndStates()
    {
        TESSALY_OPEN_DB(db);
        // One user per state, and a second account that differs from the seed's Admin in letter
        // case alone, suspended from the start.
        addUser(2, S("Meter"), QString(), 0, {});
        addUser(3, S("Pending"), QString(), 1, {});
        addUser(4, S("ADMIN"), QString(), 2, {});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QStringList seen;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            auto *ds = static_cast<TSys_UserManager_Form *>(list)->users();
            auto *grid = child<DataGrid>(list, "DBG_Users");
            // One digit per button in the order delete, 授权, 暂停, 恢复. A user in use gives 1010, a
            // waiting one 1100, a suspended one 1001, and the two admin accounts 0000.
            auto states = [&] {
                QString s;
                for (const char *b : {"RzBt_Delete", "RzBt_ShouQuan", "RzBt_ZanTing", "RzBt_HuiFu"})
                    s += on(list, b) ? '1' : '0';
                return s;
            };
            // Sends the event a right click would cause, with its position in the viewport and on
            // the screen. The menu stays open when sendEvent() returns, so it is closed here once
            // the state of its delete item is read.
            auto popupDelete = [&] {
                QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), grid->view()->viewport()->mapToGlobal(QPoint(5, 5)));
                QCoreApplication::sendEvent(grid->view()->viewport(), &e);
                auto *menu = child<QMenu>(list, "PM_Users");
                const bool enabled = child<QAction>(list, "N_DelUser")->isEnabled();
                menu->close();
                return enabled;
            };
            for (const char *account : {"Admin", "ADMIN", "Meter", "Pending"}) {
                clickRow(grid, rowOf(ds, S(account)));
                // The plus or minus is the menu's delete item, which has to agree with the first
                // digit.
                seen << S(account) + ':' + states() + (popupDelete() ? "+" : "-");
            }
            // Acts on Pending because the loop above clicked that row last.
            click(list, "RzBt_ShouQuan");   // Pending
            seen << ds->value("Cal_UserState").toString() + ':' + states();
            clickRow(grid, rowOf(ds, S("Meter")));
            click(list, "RzBt_ZanTing");
            seen << ds->value("Cal_UserState").toString() + ':' + states();
            // Read from the table, not from the list, to show that the button stored the state
            // with no further save.
            seen << QString::number(Sql::scalar(QStringLiteral("SELECT UserState FROM Sys_Users WHERE UserID = 2")).toInt());
            click(list, "RzBt_HuiFu");
            seen << ds->value("Cal_UserState").toString() + ':' + states();
            next(prompt, [&](QDialog *d) {
                // Both boxes are disabled for ADMIN too, hence "00"; the rule does not depend on
                // the spelling of the seed.
                seen << QString::number(child<QLineEdit>(d, "DBE_UserZhangHao")->isEnabled())
                            + QString::number(child<QComboBox>(d, "DBCB_UserState")->isEnabled());
                pressKey(Qt::Key_Escape);   // nothing changed: no question
            });
            clickRow(grid, rowOf(ds, S("ADMIN")));
            click(list, "RzBt_Edit");
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(seen, QStringList({S("Admin:0000-"), S("ADMIN:0000-"), S("Meter:1010+"), S("Pending:1100+"),
                                    S("使用中:1010"), S("暂停使用:1001"), S("2"), S("使用中:1010"), S("00")}));
        // The last thing the prompt saw was a window, so Escape on the unchanged editor raised no
        // question.
        QCOMPARE(prompt.calls.last().kind, S("dialog"));   // no box on the way out
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserState FROM Sys_Users WHERE UserID = 3")).toInt(), 0);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserState FROM Sys_Users WHERE UserID = 4")).toInt(), 2);

        // Logged in as "admin": the item is off, and the opener itself refuses.
        prompt.dialog(loginAs(S("admin"), QString()));
        QVERIFY(w.ShowLogin());
        QVERIFY(!w.action(S("N_UserManager"))->isEnabled());
        // Emptied so that an empty list after the call means no window was opened. run() still
        // returns true: the name is registered, and the refusal happens inside the opener.
        prompt.calls.clear();
        QVERIFY(Openers::run(S("ShowUserManager"), &w));
        QVERIFY(prompt.calls.isEmpty());
    }

    // 删除 asks with the account; No keeps everything, Yes takes the user and the privileges in
    // one go and leaves the other users' privileges alone.
    void deleteWithPrivileges_data() { TestDb::addBackends(); }
    void deleteWithPrivileges()
    {
        TESSALY_OPEN_DB(db);
        addUser(2, S("Meter"), QString(), 0, {1, 101, 2});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        // Kept to show later that deleting one user leaves the grants of another alone.
        const QList<int> admin = privileges(1);
        QStringList seen;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            auto *ds = static_cast<TSys_UserManager_Form *>(list)->users();
            clickRow(child<DataGrid>(list, "DBG_Users"), rowOf(ds, S("Meter")));
            // The first click is answered with No: three grants and two users must remain. The
            // same click answered with Yes leaves one row, and the list moves to Admin.
            prompt.button(QMessageBox::No);
            click(list, "RzBt_Delete");
            seen << prompt.lastText() + '|' + QString::number(privileges(2).size()) + '|' + QString::number(ds->recordCount());
            prompt.button(QMessageBox::Yes);
            click(list, "RzBt_Delete");
            seen << QString::number(ds->recordCount()) + '|' + ds->value("UserZhangHao").toString();
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(seen, QStringList({S("真的要删除：Meter 吗？|3|2"), S("1|Admin")}));
        QCOMPARE(userCount(), 1);
        QVERIFY(privileges(2).isEmpty());
        QCOMPARE(privileges(1), admin);
    }

    // The user's row and privileges are one transaction: when the privileges cannot be written
    // the user is not kept, "保存出错！" is shown and the dialog stays with its input.
    void failedSaveKeepsNothing_data() { TestDb::addBackends(); }
    void failedSaveKeepsNothing()
    {
        TESSALY_OPEN_DB(db);
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QStringList seen;
        fromMenu(w, prompt, "N_UserManager", [&](QDialog *list) {
            auto *ds = static_cast<TSys_UserManager_Form *>(list)->users();
            next(prompt, [&](QDialog *d) {
                typeInto(child<QLineEdit>(d, "DBE_UserZhangHao"), S("wang"));
                showPage(d, 1);
                // A tick gives the save something to write to the privilege table, which is the
                // write that has to fail.
                toggle(child<QTreeWidget>(d, "RzCheckTree_Privilege"), node(d, S("仪器名称")));
                // With the table renamed, saving the privileges fails after the editor's checks
                // have passed. The name is put back before anything is compared, so the second
                // press can succeed.
                Sql::execute(QStringLiteral("ALTER TABLE Staff_Privilege RENAME TO Staff_Privilege_Gone"));
                click(d, "RzBt_Ok");
                Sql::execute(QStringLiteral("ALTER TABLE Staff_Privilege_Gone RENAME TO Staff_Privilege"));
                // Message, editor still open, the typed account still in its box, and one user in
                // the list: the user's row must not outlive the failed privileges.
                seen << prompt.lastText() + '|' + QString::number(d->isVisible()) + '|'
                            + child<QLineEdit>(d, "DBE_UserZhangHao")->text() + '|' + QString::number(ds->recordCount());
                click(d, "RzBt_Ok");   // once the table is back the same input saves
                seen << QString::number(d->isVisible());
            });
            click(list, "RzBt_Add");
            seen << QString::number(ds->recordCount());
            click(list, "RzBt_Close");
        });
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(seen, QStringList({S("保存出错！|1|wang|1"), S("0"), S("2")}));
        // The ticked item 101 and its group 1, once each, from the second press.
        QCOMPARE(privileges(stored("UserID", S("wang")).toInt()), (QList<int>{1, 101}));
        QCOMPARE(userCount(), 2);
    }

    // 更改密码 of the logged-in user: the old password checked on the row the login took, the
    // confirmation, the new one stored hashed. Enter walks the boxes and ends in 确 定.
    void changePassword_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");   // old|new|confirmation
        QTest::addColumn<int>("gone");        // 1: the account deleted before 确 定, 2: just before the update
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");   // empty: the dialog closed
        struct R { const char *tag, *login, *typed; int gone; const char *message, *focus; };
        // The typed column is split at the bars: "old1||" means the old password and two empty
        // boxes, "|n1|n1" an empty old password. The blank in "n 1" must survive into the stored
        // password. The focus column names the box the cursor must stand in after a refusal.
        const R rows[] = {
            {"wrong old", "Meter", "old2|n1|n1", 0, "旧密码错误！", "Edit_OldPass"},
            {"mismatch", "Meter", "old1|n1|n2", 0, "校验不对，请重新确认新密码！", "Edit_ConfirmPass"},
            {"empty new", "Meter", "old1||", 0, "密码更改成功！", ""},
            {"success", "Meter", "old1|n 1|n 1", 0, "密码更改成功！", ""},
            {"logged in as admin", "admin", "|n1|n1", 0, "密码更改成功！", ""},
            {"account gone", "Meter", "old1|n1|n1", 1, "旧密码错误！", "Edit_OldPass"},
            {"gone before the update", "Meter", "old1|n1|n1", 2, "密码更改失败！", "Edit_ConfirmPass"},
        };
        // Seven cases on two backends make 14 rows.
        for (int b : {TestDb::Sqlite, TestDb::Postgres})
            for (const R &r : rows)
                QTest::newRow(qPrintable(QString::fromLatin1(b ? "postgres: " : "sqlite: ") + r.tag))
                    << b << S(r.login) << S(r.typed) << r.gone << S(r.message) << S(r.focus);
    }
    void changePassword()
    {
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(int, gone);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TESSALY_OPEN_DB(db);
        addUser(2, S("Meter"), PasswordHash::hash(S("old1")), 0, {});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAs(login, login == QLatin1String("Meter") ? S("old1") : QString()));
        QVERIFY(w.ShowLogin());
        // Logging in as "admin" takes the seed's Admin, so its row is the one with id 1.
        const int user = login == QLatin1String("Meter") ? 2 : 1;
        const QString before = Sql::scalar(QStringLiteral("SELECT UserPass FROM Sys_Users WHERE UserID = :u"), {{":u", user}}).toString();
        // Deleted after the login and before the dialog: the old password has no row to be checked
        // against, which the user sees as a wrong old password.
        if (gone == 1)
            Sql::execute(QStringLiteral("DELETE FROM Sys_Users WHERE UserID = :u"), {{":u", user}});
        if (gone == 2)
            setSqlObserver([user](const QString &text, const SqlParams &, const QSqlDatabase &db) {
                if (text.startsWith(QLatin1String("UPDATE Sys_Users"))) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("DELETE FROM Sys_Users WHERE UserID = %1").arg(user));
                }
            });
        // A failed check returns early, and the observer would then stay active for the tests that
        // follow. The explicit reset after the dialog covers the normal way, before the final
        // queries.
        const auto unobserve = qScopeGuard([] { setSqlObserver({}); });

        const QStringList parts = typed.split('|');
        QString first, last, shown;
        fromMenu(w, prompt, "N_ChangePass", [&](QDialog *d) {
            QVERIFY(activate(d));
            QCOMPARE(d->windowTitle(), S("更改密码"));
            first = focusedName();
            // Three parts, three Enters: the third one, in the confirmation box, triggers 确 定.
            for (const QString &p : parts)
                typeAndEnter(p);
            // Noted before Escape, which closes the dialog in the cases where it stayed open.
            shown = QString::number(d->isVisible());
            last = d->isVisible() ? focusedName() : QString();
            pressKey(Qt::Key_Escape);
        });
        setSqlObserver({});
        QVERIFY2(unanswered(prompt).isEmpty(), qPrintable(unanswered(prompt).join('|')));
        QCOMPARE(first, S("Edit_OldPass"));
        // One message and no more, so a refusal does not go on to report a change as well.
        QCOMPARE(prompt.texts(), QStringList{message});
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Information);
        QCOMPARE(prompt.calls.last().title, S("Tessaly"));
        QCOMPARE(last, focus);
        QCOMPARE(shown, focus.isEmpty() ? S("0") : S("1"));
        // Three outcomes: with the account gone there is no row and the value is invalid; after a
        // success the hash fits the new password, the second part typed; after a refusal the
        // stored text is what it was.
        const QVariant now = Sql::scalar(QStringLiteral("SELECT UserPass FROM Sys_Users WHERE UserID = :u"), {{":u", user}});
        if (gone)
            QVERIFY(!now.isValid());
        else if (focus.isEmpty())
            QVERIFY(PasswordHash::isHash(now.toString()) && PasswordHash::verify(now.toString(), parts[1]));
        else
            QCOMPARE(now.toString(), before);
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
