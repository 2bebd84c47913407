/*
 * Tests the certificate register through its windows: opening, adding, editing, competing writers,
 * category deletion, attachments and the jump from a reminder. A test seeds rows by SQL, opens the
 * register in an MDI area and drives it with clicks and keys. ScriptedPrompt supplies the answers
 * to messages and dialogs, so these are queued before the click that raises them. Results are read
 * from the widgets and again from the tables. Account and edit flag are global, so init sets them
 * anew before each run.
 */
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "certificates/TaiZhang_ZhengShuManage_Frm.h"
#include "common/CategoryPane.h"
#include "common/FilesPage.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/CodeMatch.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "reminders/ReminderParts.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Meant for COUNT queries: a value that is null or not a number also comes back as 0.
int rows(const QString &sql) { return Sql::scalar(sql).toInt(); }

// Parent 0 puts the category directly below the tree's root node; any other value is the ID of the
// category above it.
void category(int id, const QString &name, int parent = 0)
{
    Sql::execute("INSERT INTO J_ZhengShuType (ID, ParentID, Name) VALUES (:i, :p, :n)", {{":i", id}, {":p", parent}, {":n", name}});
}

// Stores the values exactly as given, with no check, trimming or renewal row. Passing a second
// connection as db makes the insert come from another user.
void certificate(int id, int cat, const QString &number, const QString &name, QSqlDatabase db = Db::main())
{
    Sql::execute("INSERT INTO D_ZhengShuInfo (ZhengShuID, CatalogID, ZhengShuBianHao, ZhengShuName) VALUES (:i, :c, :b, :n)",
                 {{":i", id}, {":c", cat}, {":b", number}, {":n", name}}, db);
}

// Goes by the opener's registered name, so initTestCase must have run. The result is null if no
// register came up; callers check it before use.
TTaiZhang_ZhengShuManage_Form *openFromMenu()
{
    Openers::run(QStringLiteral("OpenCertificateRegister"), nullptr);
    TTaiZhang_ZhengShuManage_Form *w = CertificateRegister();
    if (w)
        activate(MdiArea());
    return w;
}

// Keeps the data set's own order, so comparing the result with a list checks the sorting as well
// as the content.
QStringList numbers(DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("ZhengShuBianHao")).toString();
    return out;
}

void typeLine(QWidget *w, const char *name, const QString &text) { type(child<QLineEdit>(w, name), text); }

// Works on the line edit inside the date widget with real key events, so the widget's own input
// handling takes part.
void typeDate(QWidget *w, const char *name, const QString &text)
{
    QLineEdit *e = child<NullableDateEdit>(w, name)->dateEdit();
    e->setFocus();
    e->selectAll();
    // The old content is selected and removed first, otherwise the new date would be typed into
    // it.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Tab takes the focus away, which ends the editing as it would for a user.
    QTest::keyClick(e, Qt::Key_Tab);
}

// A prompt whose edit question lets another user store a certificate first.
class WritingPrompt : public ScriptedPrompt {
public:
    // Runs at most once for each time it is set; a test that needs a second intrusion sets it
    // again.
    std::function<void()> meanwhile;
    QMessageBox::StandardButton message(Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton def) override
    {
        // The exchange empties the member before the call, so a later question finds nothing to
        // run. The other user's row is stored before the answer goes back to the dialog, hence
        // after any check made ahead of the question.
        if (meanwhile && text == QStringLiteral("是新鉴定回来的证书吗？"))
            std::exchange(meanwhile, nullptr)();
        return ScriptedPrompt::message(icon, title, text, buttons, def);
    }
};

}

// Qt Test calls the private slots itself. A slot ending in _data supplies the rows, here the
// database backends, and the test of the same name runs once for each row with init before it.
class TestCertificatesRegister : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }
    void init()
    {
        // menuOpensRoot switches to the clerk and does not switch back, so the account has to be
        // set again for the next run.
        SetCurrentZhangHao(QStringLiteral("Admin"));
        AllowEdit = true;
    }

    // From the menu: the root and every certificate by number; a read-only list without title
    // buttons or popup; the tabs with 删除 away on the files; no privilege read (a clerk holding
    // none has every button); no 插入分类. The unique indexes are there.
    void menuOpensRoot_data() { TestDb::addBackends(); }
    void menuOpensRoot()
    {
        TESSALY_OPEN_DB(db);
        QVERIFY(CodeMatch::hasCertificateIndexes());
        category(1, "资质");
        category(2, "计量", 1);
        // Keys and numbers run in different orders: key 1 has ZS-3. The expected ZS-1, ZS-2, ZS-3
        // therefore cannot come from sorting by key.
        certificate(1, 1, "ZS-3", "三");
        certificate(2, 2, "ZS-1", "一");
        certificate(3, 2, "ZS-2", "二");
        // The clerk gets a user row and no privilege row, so the buttons found enabled below do
        // not depend on a right given here.
        Sql::execute("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName) VALUES (77, 'clerk', 'clerk')");
        SetCurrentZhangHao(QStringLiteral("clerk"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_ZhengShuManage_Form *w = openFromMenu();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("证书管理"));
        QTreeWidget *tree = child<QTreeWidget>(w, "RzTv_Catalog");
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("证书类别目录"));
        QCOMPARE(numbers(w->list()), QStringList({"ZS-1", "ZS-2", "ZS-3"}));
        QVERIFY(!w->grid()->view()->horizontalHeader()->sectionsClickable());
        QVERIFY(!w->findChild<QMenu *>("PopupMenu_List"));
        QVERIFY(!setCell(w->grid(), 0, "ZhengShuName", "改"));
        QVERIFY(!button(w, "RzBt_Add")->isEnabled());   // never on the root
        QVERIFY(button(w, "RzBt_Modify")->isEnabled());
        QVERIFY(button(w, "RzBt_Delete")->isEnabled());
        QVERIFY(!w->findChild<QPushButton *>("RzBt_Import"));
        QVERIFY(!child<QAction>(w, "N_InsertCatalog")->isVisible());
        QTabWidget *tabs = w->detailTabs();
        QCOMPARE(tabs->tabText(0), QStringLiteral("历史记录"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("证书相关文档"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("证书图片"));
        QWidget *panel = child<QWidget>(w, "Panel_History");
        // isVisibleTo asks whether the panel is hidden relative to the register, leaving aside
        // whether the register itself is on screen.
        QVERIFY(panel->isVisibleTo(w));
        tabs->setCurrentIndex(1);
        QVERIFY(!panel->isVisibleTo(w));
        tabs->setCurrentIndex(2);
        QVERIFY(panel->isVisibleTo(w));
        // Root, then 资质, then 计量: the leaf holds ZS-1 and ZS-2, while ZS-3 is filed in its parent
        // and must drop out.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
        QCOMPARE(numbers(w->list()), QStringList({"ZS-1", "ZS-2"}));
        QVERIFY(button(w, "RzBt_Add")->isEnabled());
        QVERIFY(prompt.calls.isEmpty());
    }

    // 增加: the four checks in order, names and numbers compared as codes (a trailing blank, the
    // case); then stored trimmed with its first renewal row, the remark typed to 100 characters;
    // the key above the rows a category delete left. 修改 with nothing changed is accepted.
    void duplicates_data() { TestDb::addBackends(); }
    void duplicates()
    {
        TESSALY_OPEN_DB(db);
        category(1, "资质");
        certificate(5, 1, "ZS-001", "Metrology");
        // The highest certificate key is 5, but this leftover row names 40. The next key must be
        // 41, as 6 upwards would in time reach 40 and inherit a stranger's history.
        Sql::execute("INSERT INTO C_ZhengShu_JiLu (ZhengShuJiLuID, ZhengShuID) VALUES (1, 40)");   // a deleted category's
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_ZhengShuManage_Form *w = openFromMenu();
        QVERIFY(w);
        QTreeWidget *tree = child<QTreeWidget>(w, "RzTv_Catalog");
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QStringList focus;
        QString seen;
        // The handler runs while the click on RzBt_Add below is still in progress, so it does the
        // whole dialog session and only fills the captured variables; the comparisons follow after
        // the click.
        prompt.dialog([&](QDialog *d) -> int {
            activate(d);
            seen = d->objectName() + "|" + d->windowTitle();
            // Where the focus lands after OK tells which box the refused save points the user to.
            const auto save = [&] {
                click(d, "RzBt_Ok");
                focus << focusedName();
            };
            // Four saves are refused in turn: no name, then "metrology " against the stored
            // Metrology, then no number, then "zs-001 " against ZS-001. Each step mends only the
            // fault just reported, so the next check is reached.
            save();
            typeLine(d, "cxDBTxt_Name", "metrology ");
            save();
            typeLine(d, "cxDBTxt_Name", " 计量认证");
            save();
            typeLine(d, "cxDBTxt_ZhengShuBianHao", "zs-001 ");
            save();
            typeLine(d, "cxDBTxt_ZhengShuBianHao", "ZS-002 ");
            typeLine(d, "cxDBTxt_FaZhengDanWei", "省局");
            typeDate(d, "DBDate_YouXiaoRiQi", "2030-06-30");
            auto *memo = child<QPlainTextEdit>(d, "cxDBMemo_Remark");
            memo->setFocus();
            // One character more than the box takes: 101 are typed and 100 are expected in BeiZhu.
            QTest::keyClicks(memo, QString(101, QLatin1Char('r')));
            click(d, "RzBt_Ok");
            click(d, "RzBt_Cancel");
            return d->result();
        });
        click(w, "RzBt_Add");
        QCOMPARE(seen, QStringLiteral("TAdd_ZhengShuInfo_Form|新增证书信息"));
        const QStringList texts = prompt.texts();
        // Only the first four messages are compared; whatever follows the successful save is left
        // open.
        QCOMPARE(texts.mid(0, 4), QStringList({"请输入证书名称！", "已有相同证书名称，请重新输入！", "请输入证书编号！", "已有相同证书编号，请重新输入！"}));
        QCOMPARE(focus, QStringList({"cxDBTxt_Name", "cxDBTxt_Name", "cxDBTxt_ZhengShuBianHao", "cxDBTxt_ZhengShuBianHao"}));
        for (const auto &c : prompt.calls)
            if (c.text == QStringLiteral("已有相同证书名称，请重新输入！"))
                QCOMPARE(c.icon, Prompt::Icon::Warning);
        Sql q;
        // Leaves out the seeded certificate. Exactly one row may remain, which also shows that the
        // four refused saves stored nothing.
        q.exec("SELECT ZhengShuID, CatalogID, ZhengShuName, ZhengShuBianHao, BeiZhu FROM D_ZhengShuInfo WHERE ZhengShuID <> 5");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 41);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("计量认证"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("ZS-002"));
        QCOMPARE(q.value(4).toString(), QString(100, QLatin1Char('r')));
        QVERIFY(!q.next());
        QCOMPARE(rows("SELECT COUNT(*) FROM C_ZhengShu_JiLu WHERE ZhengShuID = 41 AND ZhengShuBianHao = 'ZS-002'"), 1);
        QCOMPARE(w->list()->recordCount(), 2);

        // 修改 the first one (ZS-001) with its name and number as they are: saved, a renewal row.
        prompt.clear();
        prompt.dialog([&](QDialog *d) -> int {
            activate(d);
            seen = d->objectName() + "|" + child<QLineEdit>(d, "cxDBTxt_Name")->text();
            // Only the issuer changes. Name and number still equal those in the table, but on the
            // record's own row, which must not count as a duplicate.
            typeLine(d, "cxDBTxt_FaZhengDanWei", "市局");
            click(d, "RzBt_Ok");
            return d->result();
        });
        // Queued ahead of the click, because the question comes up inside it. Certificate 5 was
        // seeded without a renewal row, so the count of 1 below is the row this answer leads to.
        prompt.button(QMessageBox::Yes);
        // The list is sorted by number, so row 0 is ZS-001 and not the new ZS-002.
        selectRow(w->grid(), 0);
        click(w, "RzBt_Modify");
        QCOMPARE(seen, QStringLiteral("TModify_ZhengShuInfo_Form|Metrology"));
        QCOMPARE(prompt.texts(), QStringList{"是新鉴定回来的证书吗？"});
        QCOMPARE(Sql::scalar("SELECT FaZhengDanWei FROM D_ZhengShuInfo WHERE ZhengShuID = 5").toString(), QStringLiteral("市局"));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_ZhengShu_JiLu WHERE ZhengShuID = 5"), 1);
    }

    // Another user stores the number (then the name) while the edit's question is up: the save
    // finds it inside its transaction, says so with the post's words, keeps the input and puts
    // the focus into the box; nothing is written until a free value is typed.
    void race_data() { TestDb::addBackends(); }
    void race()
    {
        TESSALY_OPEN_DB(db);
        category(1, "资质");
        certificate(5, 1, "ZS-001", "甲");
        // The competing inserts need a connection of their own; on the register's connection they
        // would be part of its transaction.
        QSqlDatabase other = db.openSecond(QStringLiteral("other"));
        WritingPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_ZhengShuManage_Form *w = openFromMenu();
        QVERIFY(w);
        QStringList focus, kept;
        prompt.dialog([&](QDialog *d) -> int {
            activate(d);
            typeLine(d, "cxDBTxt_ZhengShuBianHao", "ZS-009");
            // zs-009 differs from the typed ZS-009 in case only, so the clash is found only if
            // numbers are compared as codes.
            prompt.meanwhile = [&] { certificate(9, 1, "zs-009", "别人的", other); };
            // Two answers for one save: No to the renewal question, then Ok to the message that
            // refuses the number.
            prompt.button(QMessageBox::No).button(QMessageBox::Ok);
            click(d, "RzBt_Ok");
            focus << focusedName();
            kept << child<QLineEdit>(d, "cxDBTxt_ZhengShuBianHao")->text();
            typeLine(d, "cxDBTxt_ZhengShuBianHao", "ZS-010");
            typeLine(d, "cxDBTxt_Name", "乙");
            // ZS-011 does not clash with the typed ZS-010, so only the name can stop this save: 乙
            // with a trailing blank equals 乙.
            prompt.meanwhile = [&] { certificate(10, 1, "ZS-011", "乙 ", other); };
            prompt.button(QMessageBox::No).button(QMessageBox::Ok);
            click(d, "RzBt_Ok");
            focus << focusedName();
            typeLine(d, "cxDBTxt_Name", "丙");
            // No intrusion is set for the third save, so the question is the only prompt and one
            // answer is enough.
            prompt.button(QMessageBox::No);
            click(d, "RzBt_Ok");
            return d->result();
        });
        click(w, "RzBt_Modify");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(';')));
        // The question returns with every attempt: a refused save starts over from the question
        // and does not remember the earlier answer.
        QCOMPARE(prompt.texts(), QStringList({"是新鉴定回来的证书吗？", "该证书编号已存在,请重新输入!", "是新鉴定回来的证书吗？",
                                              "已有相同证书名称，请重新输入！", "是新鉴定回来的证书吗？"}));
        for (const auto &c : prompt.calls)
            if (c.text == QStringLiteral("该证书编号已存在,请重新输入!"))
                QCOMPARE(c.icon, Prompt::Icon::Information);
        QCOMPARE(focus, QStringList({"cxDBTxt_ZhengShuBianHao", "cxDBTxt_Name"}));
        QCOMPARE(kept, QStringList{"ZS-009"});
        Sql q;
        q.exec("SELECT ZhengShuBianHao, ZhengShuName FROM D_ZhengShuInfo WHERE ZhengShuID = 5");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ZS-010"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("丙"));
        // The index refuses what slips past a check (a writer that does not check).
        QSqlQuery raw(other);
        // ID 20 and the name x are free, so the refusal rests on the number: 'zs-010 ' equals the
        // ZS-010 just stored once case and trailing blank are ignored.
        QVERIFY(!raw.exec("INSERT INTO D_ZhengShuInfo (ZhengShuID, CatalogID, ZhengShuBianHao, ZhengShuName) VALUES (20, 1, 'zs-010 ', 'x')"));
    }

    // 删除分类 only on a category with nothing filed in it or below it; one filed meanwhile by
    // another connection stops the delete inside it, and the list shows it.
    void categoryDelete_data() { TestDb::addBackends(); }
    void categoryDelete()
    {
        TESSALY_OPEN_DB(db);
        category(1, "资质");
        category(2, "计量", 1);
        category(3, "空");
        certificate(1, 2, "ZS-1", "一");
        QSqlDatabase other = db.openSecond(QStringLiteral("other"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_ZhengShuManage_Form *w = openFromMenu();
        QVERIFY(w);
        QTreeWidget *tree = child<QTreeWidget>(w, "RzTv_Catalog");
        QAction *del = child<QAction>(w, "N_DeleteCatalog");
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));   // 资质: its child holds one
        // No popup is opened here, so the menu's state is brought up to date by hand before it is
        // read.
        w->categoryPane()->updateMenu();
        QVERIFY(!del->isEnabled());
        del->trigger();
        QVERIFY(prompt.calls.isEmpty());
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));   // 空
        w->categoryPane()->updateMenu();
        QVERIFY(del->isEnabled());
        // Stored after the menu was updated: the action is still enabled from the earlier, empty
        // state, so the delete itself has to look again.
        certificate(7, 3, "ZS-7", "七", other);
        prompt.button(QMessageBox::Ok);
        del->trigger();
        QCOMPARE(prompt.texts(), QStringList({"警告：空 目录下的所有记录将被删除！", "该分类下已有证书，不能删除！"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM J_ZhengShuType WHERE ID = 3"), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM D_ZhengShuInfo WHERE ZhengShuID = 7"), 1);
        // Nothing was selected anew in between, so the refused delete must have reloaded the list.
        QCOMPARE(numbers(w->list()), QStringList{"ZS-7"});
        QVERIFY(!del->isEnabled());
        // Emptied, it goes.
        Sql::execute("DELETE FROM D_ZhengShuInfo WHERE ZhengShuID = 7");
        // Selecting the item that is already current changes nothing in a tree widget. Going to 资质
        // and back makes it a real change of selection.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        w->categoryPane()->updateMenu();
        prompt.clear();
        prompt.button(QMessageBox::Ok);
        del->trigger();
        QCOMPARE(rows("SELECT COUNT(*) FROM J_ZhengShuType WHERE ID = 3"), 0);
    }

    // An attachment opened from 证书相关文档 is written out and opened, its row left as it was.
    void attachmentOpen_data() { TestDb::addBackends(); }
    void attachmentOpen()
    {
        TESSALY_OPEN_DB(db);
        category(1, "资质");
        certificate(1, 1, "ZS-1", "一");
        // AddTime is left out and so stays null, which lets the check below notice if opening the
        // file stamps the row.
        Sql::execute("INSERT INTO C_ZhengShu_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent, Operator) "
                     "VALUES (1, 1, 1, '证书扫描', '.txt', :c, 'Admin')",
                     {{":c", QByteArray("scan")}});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_ZhengShuManage_Form *w = openFromMenu();
        QVERIFY(w);
        w->detailTabs()->setCurrentIndex(1);
        QTreeWidget *files = w->filesPage()->reportList();
        QVERIFY(files);
        QCOMPARE(files->topLevelItemCount(), 1);
        files->setCurrentItem(files->topLevelItem(0));
        prompt.openResult(true);
        click(w, "Bt_View");
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.last().kind, QStringLiteral("openWith"));
        // The prompt records the path handed over for opening; reading that file shows that the
        // content reached the disk.
        QFile written(prompt.calls.last().text);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("scan"));
        Sql q;
        q.exec("SELECT Operator, AddTime, FileName, FileContent, FileExt FROM C_ZhengShu_File WHERE FileID = 1");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Admin"));
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toString(), QStringLiteral("证书扫描"));
        QCOMPARE(q.value(3).toByteArray(), QByteArray("scan"));
        QCOMPARE(q.value(4).toString(), QStringLiteral(".txt"));
        // No check-out timer exists on this page, so no tick can write a later change of the copy
        // back into the row.
        QVERIFY(!w->filesPage()->checkOutTimer());
    }

    // The reminder's double-click reaches the register through the registered opener: it opens on
    // the certificate's category with the certificate current; asked again for it, only the front.
    void fromReminder_data() { TestDb::addBackends(); }
    void fromReminder()
    {
        TESSALY_OPEN_DB(db);
        category(1, "资质");
        category(2, "计量");
        certificate(1, 1, "ZS-1", "一");
        certificate(12, 2, "ZS-12", "十二");
        certificate(13, 2, "ZS-13", "十三");
        // Three days ahead lies within the 30 days set below. The other two certificates have no
        // expiry date, so the reminder lists just this one.
        Sql::execute("UPDATE D_ZhengShuInfo SET YouXiaoRiQi = :d WHERE ZhengShuID = 13", {{":d", QDateTime(QDate::currentDate().addDays(3), QTime(0, 0))}});
        Sql::execute("INSERT INTO S_ZhengShuWakenConfig (WakeDays) VALUES (30)");
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_ZhengShuManage_Form *menu = openFromMenu();
        QVERIFY(menu);
        QVERIFY(Openers::run(QStringLiteral("TSys_ZhengShuWakenCheck_Form"), nullptr));
        Reminders::ExpiryWindow *reminder = nullptr;
        for (QMdiSubWindow *s : MdiArea()->subWindowList())
            if (auto *e = qobject_cast<Reminders::ExpiryWindow *>(s->widget()))
                reminder = e;
        QVERIFY(reminder);
        QCOMPARE(reminder->dataSet()->recordCount(), 1);
        // A QPointer turns null when its object is destroyed. It shows that the register already
        // open on the root is gone by the time the double-click returns.
        QPointer<TTaiZhang_ZhengShuManage_Form> gone(menu);
        doubleClickCell(reminder->grid(), 0, "ZhengShuName");
        QVERIFY(gone.isNull());
        TTaiZhang_ZhengShuManage_Form *w = CertificateRegister();
        QVERIFY(w);
        QCOMPARE(NodeData(w->categoryPane()->currentNode()).Id, 2);
        QCOMPARE(numbers(w->list()), QStringList({"ZS-12", "ZS-13"}));
        // 13 is the second row of the list, so it is current because it was asked for and not by
        // being first.
        QCOMPARE(w->list()->value("ZhengShuID").toInt(), 13);
        QCOMPARE(mdi.area.activeSubWindow()->widget(), w);
        TParaPack pack;
        // The same certificate and category the window already shows, so this request must keep
        // the window, where the double-click replaced it.
        pack.recordKey = 13;
        pack.categoryId = 2;
        WindowOpeners::open(QStringLiteral("OpenCertificateRegister"), pack);
        QCOMPARE(CertificateRegister(), w);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(';')));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
QTEST_MAIN(TestCertificatesRegister)
#include "tst_certificatesregister.moc"
