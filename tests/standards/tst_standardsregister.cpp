/*
 * Drives the standards register as a user would, with clicks and typed keys, and checks both the
 * window and the rows it leaves in the database. Small helpers insert categories, standards,
 * history rows and files under fixed keys, and a ScriptedPrompt answers the dialogs and questions.
 * Stored files carry a check-out mark, an account and a time, which attachment() reads back while
 * saveCopy() and tick() play the outside program and the window's timer. The order in a case
 * matters: rows and login first, then the window, and replies before the click that needs them.
 */
#include "Login.h"
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/CategoryPane.h"
#include "common/FilesPage.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "standards/Add_BiaoZhunInfo_Frm.h"
#include "standards/Modify_BiaoZhunInfo_Frm.h"
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Runs a query for one number; a NULL result would read as 0.
int rows(const QString &sql) { return Sql::scalar(sql).toInt(); }

// A parent of 0 places the category directly below the pane's root.
void category(int id, const QString &name, int parent = 0)
{
    Sql::execute("INSERT INTO J_BiaoZhunType (ID, ParentID, Name) VALUES (:i, :p, :n)", {{":i", id}, {":p", parent}, {":n", name}});
}

// A null state, the default, is stored as SQL NULL, while an empty but non-null string would be
// stored as text.
void standard(int id, int cat, const QString &number, const QString &name, const QString &state = QString())
{
    Sql::execute("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName, TechnicStandardState) "
                 "VALUES (:i, :c, :b, :n, :s)",
                 {{":i", id}, {":c", cat}, {":b", number}, {":n", name}, {":s", state.isNull() ? QVariant() : QVariant(state)}});
}

// Keys are given by the caller and no standard has to exist, so a case can also create history
// whose standard is gone.
void historyRow(int id, int standardId, const QString &unit)
{
    Sql::execute("INSERT INTO C_BiaoZhun_JiLu (BiaoZhunJiLuID, BiaoZhunID, FaZhengDanWei) VALUES (:i, :s, :u)",
                 {{":i", id}, {":s", standardId}, {":u", unit}});
}

// The standard's id fills both CatalogID and FileType, and FileContent is left unset. That is
// enough for cases that count or list files without opening them.
void fileRow(int id, int standardId)
{
    Sql::execute("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileType, FileName, FileExt) VALUES (:i, :s, :s, 'f', '.txt')",
                 {{":i", id}, {":s", standardId}});
}

// A stored attachment of a standard.
void storedFile(int id, int standardId, const QString &name, const QByteArray &content)
{
    Sql::execute("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent, Operator) "
                 "VALUES (:i, :s, :s, :n, '.txt', :c, 'Admin')",
                 {{":i", id}, {":s", standardId}, {":n", name}, {":c", content}});
}

// A mark consists of the account in ModifyPeople and the time in ModifyDate. Writing it directly
// gives a check-out that no open window knows about.
void markAsCheckedOut(int fileId)
{
    Sql::execute("UPDATE C_BiaoZhun_File SET ModifyPeople = 'Admin', ModifyDate = :t WHERE FileID = :i",
                 {{":t", QDateTime(QDate(2024, 1, 1), QTime(1, 1, 1))}, {":i", fileId}});
}

// One attachment as the database holds it now. A released one has an empty account and a null
// time.
struct StoredFile {
    QByteArray content;
    QString account;
    QDateTime marked;
};
// Queries the row afresh on each call, so every comparison sees what is stored at that moment. A
// missing row gives an empty StoredFile, which looks like a released file without content.
StoredFile attachment(int id)
{
    Sql q;
    q.exec("SELECT FileContent, ModifyPeople, ModifyDate FROM C_BiaoZhun_File WHERE FileID = :i", {{":i", id}});
    if (!q.next())
        return {};
    // A NULL time is turned into a null QDateTime explicitly, so that marked.isNull() means that
    // no mark is set.
    return {q.value(0).toByteArray(), q.value(1).toString(), q.value(2).isNull() ? QDateTime() : sqlDateTime(q.value(2))};
}

// A missing file and an empty one both give an empty array, so callers compare with content that
// is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves the copy as its program would, later than anything stored so far.
void saveCopy(const QString &path, const QByteArray &bytes, int secondsLater)
{
    QFile f(path);
    // QVERIFY in a helper leaves the helper alone: the test is marked as failed, but the calling
    // case goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // The file is closed and opened a second time so that the new bytes are on disk before the
    // time is set; a write flushed later would move the time again.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The time is put some seconds ahead because two saves within one second could look alike.
    // Callers use 5 for the first save of a copy and 10 for the next.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime));
}

// The entry at row of 标准相关文档 clicked, then 查看; the path the desktop was asked to open.
QString openAttachment(QWidget *w, ScriptedPrompt &prompt, int row)
{
    // Returns an empty path when the row does not exist, before anything is clicked or queued.
    auto *files = child<QTreeWidget>(w, "LV_ManageFile");
    QTreeWidgetItem *item = files->topLevelItem(row);
    if (!item)
        return {};
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(item).center());
    // The reply for the desktop's open request has to be in place before 查看 is clicked, as the
    // click raises that request.
    prompt.openResult(true);
    click(w, "Bt_View");
    return prompt.lastText();
}

// One second passes: the window's write-back step, run to its end.
void tick(QWidget *w)
{
    // The signal is raised by hand, so the step runs without a real second passing, and it runs
    // even when the timer is stopped.
    QMetaObject::invokeMethod(child<QTimer>(w, "Timer_BiaoZhunManage"), "timeout");
    // The write-back works in the background; without this wait the caller could read the row
    // before the new content is stored.
    FileTransfer::waitForBackground();
}

// A user holding only these of the register's privileges, logged in.
void loginWith(const QList<int> &privileges)
{
    // The user's id 77 is also the PARTY_ROLE_ID of the privilege rows, which is how the two
    // belong together.
    Sql::execute("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName) VALUES (77, 'clerk', 'clerk')");
    for (int p : privileges)
        Sql::execute("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (77, :p)", {{":p", p}});
    // The account is set after its rows exist. Call this before the register is opened, so that
    // the window starts with these privileges.
    SetCurrentZhangHao(QStringLiteral("clerk"));
}

// Goes through the same opener name the menu uses and may return null, so callers check the
// result. The area is activated because typed keys need an active window with focus.
TTaiZhang_BiaoZhunManage_Form *openFromMenu()
{
    Openers::run(QStringLiteral("OpenStandardRegister"), nullptr);
    TTaiZhang_BiaoZhunManage_Form *w = StandardRegister();
    if (w)
        activate(MdiArea());
    return w;
}

// Reads the rows by index in the order the list shows them, without moving the current record.
QStringList numbers(DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("BiaoZhunBianHao")).toString();
    return out;
}

// Finds the column by its field name, so the helper does not depend on column positions. The click
// lands 10 pixels inside the section, at half height; the column must be scrolled into view.
void clickHeader(DataGrid *g, const char *field)
{
    QHeaderView *h = g->view()->horizontalHeader();
    const int col = g->model()->columnOf(QString::fromLatin1(field));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
}

void typeLine(QWidget *w, const char *name, const QString &text) { type(child<QLineEdit>(w, name), text); }

// The old text is selected and deleted first. The closing Tab moves the focus on, so the field
// takes over the typed date as it would for a user leaving it.
void typeDate(QWidget *w, const char *name, const QString &text)
{
    QLineEdit *e = child<NullableDateEdit>(w, name)->dateEdit();
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

// The text arrives in one input method event, which suits Chinese characters that have no key of
// their own. It is inserted at the cursor; existing text is not cleared.
void typeMemo(QWidget *w, const char *name, const QString &text)
{
    auto *m = child<QPlainTextEdit>(w, name);
    m->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(m, &e);
}

// A prompt whose question lets another user write first, as if they did while it was on screen.
class WritingPrompt : public ScriptedPrompt {
public:
    // Work to run before the new-filing question is answered; when empty, the prompt behaves like
    // its base class.
    std::function<void()> meanwhile;
    QMessageBox::StandardButton message(Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton def) override
    {
        // Matching the question's exact text keeps the callback away from all other messages. It
        // runs to its end before the scripted answer is given, so the dialog's own write can only
        // come later.
        if (meanwhile && text == QStringLiteral("是新备案回来的标准吗？"))
            meanwhile();
        return ScriptedPrompt::message(icon, title, text, buttons, def);
    }
};

}

class TestStandardsRegister : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }
    // Qt Test calls this before each test row, so an account or edit switch changed by one row
    // does not reach the next.
    void init()
    {
        SetCurrentZhangHao(QStringLiteral("Admin"));
        AllowEdit = true;
    }

    // From the menu: the first category and everything below it, in standard-number order; the
    // 标准号 marker sorts by both parts both ways; the root lists every standard; the pane's items
    // and texts.
    void openAndOrder_data() { TestDb::addBackends(); }
    void openAndOrder()
    {
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        category(2, "推荐", 1);
        category(3, "行业");
        standard(1, 1, "GB/T 10-2000", "十");
        standard(2, 2, "GB/T 2-2000", "二");
        standard(3, 1, "gb 3-2001", "三");
        standard(4, 2, "GB/T 1234.1-2008", "四");
        // Lies in category 3, outside the first category's subtree: the list opens with four rows
        // and the root shows five.
        standard(5, 3, "JJG 1-1999", "检定");
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("标准管理"));
        QCOMPARE(w->minimumSize(), QSize(600, 500));
        // Letters are compared first, without regard to case, so "gb 3-2001" sorts as "GB " and
        // precedes "GB/T ". Within "GB/T " the numbers compare as values, 2, 10, 1234.1, where
        // plain text would put 10 before 2.
        QCOMPARE(numbers(w->list()), QStringList({"gb 3-2001", "GB/T 2-2000", "GB/T 10-2000", "GB/T 1234.1-2008"}));
        clickHeader(w->grid(), "BiaoZhunBianHao");
        QCOMPARE(numbers(w->list()), QStringList({"gb 3-2001", "GB/T 2-2000", "GB/T 10-2000", "GB/T 1234.1-2008"}));
        // The first click on the header sorts ascending, which equals the opening order; this
        // second one turns it round.
        clickHeader(w->grid(), "BiaoZhunBianHao");
        QCOMPARE(numbers(w->list()), QStringList({"GB/T 1234.1-2008", "GB/T 10-2000", "GB/T 2-2000", "gb 3-2001"}));
        QTreeWidget *tree = child<QTreeWidget>(w, "RzTv_Catalog");
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(w->list()->recordCount(), 5);
        QVERIFY(!button(w, "RzBt_Add")->isEnabled());   // never on the root
        QVERIFY(!button(w, "RzBt_Import")->isEnabled());
        QVERIFY(button(w, "RzBt_ExportFile")->isEnabled());
        QAction *insert = child<QAction>(w, "N_InsertCatalog");
        QCOMPARE(insert->text(), QStringLiteral("插入分类(&I)"));
        // The second child of the root is 行业, id 3, since 推荐 sits below 国家标准.
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        // The menu items' states are brought up to date here, because the menu itself is never
        // opened in this case.
        w->categoryPane()->updateMenu();
        QVERIFY(insert->isEnabled());
        insert->trigger();   // changes nothing
        QCOMPARE(rows("SELECT COUNT(*) FROM J_BiaoZhunType"), 3);
        QVERIFY(prompt.calls.isEmpty());
        // An emptied label is refused with the information box.
        tree->editItem(tree->currentItem(), 0);
        // The in-place editor is created as a child of the tree's viewport, so it is looked up
        // there.
        QLineEdit *editor = tree->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        // The refusal may come only after the key event has been handled, so the check is repeated
        // until the text appears or the time runs out.
        QTRY_COMPARE(prompt.texts(), QStringList{"不能为空、请重新输入！"});
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Information);
        QCOMPARE(Sql::scalar("SELECT Name FROM J_BiaoZhunType WHERE ID = 3").toString(), QStringLiteral("行业"));
    }

    // 增加: two standards typed into the dialog, which stays open; each gets one history row, the
    // remark cut to 255 there; keys go above the rows a category delete left behind.
    void addDialog_data() { TestDb::addBackends(); }
    void addDialog()
    {
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        historyRow(1, 40, "旧");   // left by a deleted category
        // This orphan names standard 57, above the 40 of the history row. New standards must start
        // at 58, or they would take over files that belonged to a deleted one.
        fileRow(1, 57);
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        // 300 characters, 45 more than the history row keeps.
        const QString remark(300, QChar(0x5907));
        QString seen;
        // The handler runs while the click on 增加 is still in progress. It captures by reference,
        // which is fine as seen, remark and prompt live until the end of the case.
        prompt.dialog([&](QDialog *d) -> int {
            seen = d->objectName() + "|" + d->windowTitle();
            activate(d);
            click(d, "RzBt_Ok");   // no name
            typeLine(d, "cxDBTxt_Name", "长度计量");
            typeLine(d, "cxDBTxt_BiaoZhunBianHao", "JJG 1-1999");
            typeLine(d, "cxDBTxt_FaZhengDanWei", "市局");
            typeDate(d, "DBDate_YouXiaoRiQi", "2030-06-30");
            typeMemo(d, "cxDBMemo_Remark", remark);
            click(d, "RzBt_Ok");
            typeLine(d, "cxDBTxt_Name", "温度计量");
            typeLine(d, "cxDBTxt_BiaoZhunBianHao", "JJG 1-1999");   // numbers may repeat
            click(d, "RzBt_Ok");
            click(d, "RzBt_Cancel");
            return d->result();
        });
        click(w, "RzBt_Add");
        QCOMPARE(seen, QStringLiteral("TAdd_BiaoZhunInfo_Form|新增标准信息"));
        QCOMPARE(prompt.texts(), QStringList{"请输入标准名称！"});
        Sql q;
        q.exec("SELECT BiaoZhunID, CatalogID, BiaoZhunName, Operator FROM D_BiaoZhunInfo ORDER BY BiaoZhunID");
        QVERIFY(q.next());
        // The larger of the two leftovers decides: max(40, 57) + 1 = 58, although the standards'
        // own table was empty.
        QCOMPARE(q.value(0).toInt(), 58);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Admin"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 59);
        QCOMPARE(q.value(2).toString(), QStringLiteral("温度计量"));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = 58"), 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = 59"), 1);
        q.exec("SELECT h.BeiZhu, h.FaZhengDanWei, h.BiaoZhunBianHao, h.YouXiaoRiQi, d.BeiZhu FROM C_BiaoZhun_JiLu h "
               "JOIN D_BiaoZhunInfo d ON d.BiaoZhunID = h.BiaoZhunID WHERE h.BiaoZhunID = 58");
        QVERIFY(q.next());
        // The history keeps the first 255 characters, while the standard's own row, read as the
        // last column, keeps all 300.
        QCOMPARE(q.value(0).toString(), remark.left(255));
        QCOMPARE(q.value(1).toString(), QStringLiteral("市局"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("JJG 1-1999"));
        QCOMPARE(q.value(3).toDateTime().date(), QDate(2030, 6, 30));
        QCOMPARE(q.value(4).toString(), remark);
        // The list shows them, on the last one saved.
        QCOMPARE(w->list()->recordCount(), 2);
        // The list was refreshed and then placed on the second standard, not left on the first
        // row.
        QCOMPARE(w->list()->value("BiaoZhunID").toInt(), 59);
    }

    // The edit's history rule, the question asked before anything is written: another connection
    // writes the same tables while it is on screen, and both writes stand.
    void historyRule_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("newFiling");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("expected");
        for (int b : {TestDb::Sqlite, TestDb::Postgres}) {
            const char *n = b == TestDb::Sqlite ? "sqlite" : "postgres";
            // Yes adds a history row, so 2 become 3. No rewrites the newest and the count stays 2;
            // with none to rewrite, none is created and it stays 0.
            QTest::newRow(qPrintable(QString("%1: yes").arg(n))) << b << true << 2 << 3;
            QTest::newRow(qPrintable(QString("%1: no, newest overwritten").arg(n))) << b << false << 2 << 2;
            QTest::newRow(qPrintable(QString("%1: no, none made").arg(n))) << b << false << 0 << 0;
        }
    }
    void historyRule()
    {
        QFETCH(bool, newFiling);
        QFETCH(int, existing);
        QFETCH(int, expected);
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        standard(12, 1, "GB 1-2000", "旧名");
        for (int i = 1; i <= existing; ++i)
            historyRow(i, 12, QStringLiteral("单位%1").arg(i));
        // A connection of its own to the same database, needed because a write on the dialog's
        // connection would not run into its locks.
        QSqlDatabase other = db.openSecond(QStringLiteral("other"));
        WritingPrompt prompt;
        bool otherWrote = false;
        // If the dialog had already written inside an open transaction, SQLite would refuse this
        // insert and otherWrote would stay false. Its row belongs to standard 99, so it does not
        // change the count for 12, but it does occupy key 100.
        prompt.meanwhile = [&] {
            QSqlQuery q(other);
            otherWrote = q.exec("INSERT INTO C_BiaoZhun_JiLu (BiaoZhunJiLuID, BiaoZhunID, FaZhengDanWei) VALUES (100, 99, 'other')");
            if (!otherWrote)
                qWarning("%s", qPrintable(q.lastError().text()));
        };
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        QString seen;
        // The name is read before it is overtyped, which shows that the dialog was filled from the
        // row that was double-clicked.
        prompt.dialog([&](QDialog *d) -> int {
            activate(d);
            seen = d->objectName() + "|" + child<QLineEdit>(d, "cxDBTxt_Name")->text();
            typeLine(d, "cxDBTxt_Name", "新名");
            typeLine(d, "cxDBTxt_FaZhengDanWei", "新单位");
            click(d, "RzBt_Ok");
            return d->result();
        });
        prompt.button(newFiling ? QMessageBox::Yes : QMessageBox::No);
        doubleClickCell(w->grid(), 0, "BiaoZhunName");
        QCOMPARE(seen, QStringLiteral("TModify_BiaoZhunInfo_Form|旧名"));
        // True only if the question was asked, so it also covers the row with no history: the
        // question comes there too.
        QVERIFY(otherWrote);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(';')));
        QCOMPARE(Sql::scalar("SELECT BiaoZhunName FROM D_BiaoZhunInfo WHERE BiaoZhunID = 12").toString(), QStringLiteral("新名"));
        QCOMPARE(rows("SELECT COUNT(*) FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = 12"), expected);
        QCOMPARE(rows("SELECT COUNT(*) FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = 99"), 1);
        if (existing > 0) {
            // With Yes the new row must take 100 + 1 = 101, so its key is chosen after the
            // question and not before. With No the newest row of standard 12 is rewritten, key 2
            // here.
            const int newest = newFiling ? 101 : existing;   // numbered above the other user's row
            QCOMPARE(Sql::scalar("SELECT FaZhengDanWei FROM C_BiaoZhun_JiLu WHERE BiaoZhunJiLuID = :i", {{":i", newest}}).toString(),
                     QStringLiteral("新单位"));
            // The older history row keeps its unit under either answer.
            QCOMPARE(Sql::scalar("SELECT FaZhengDanWei FROM C_BiaoZhun_JiLu WHERE BiaoZhunJiLuID = 1").toString(), QStringLiteral("单位1"));
        }
        QCOMPARE(w->history()->recordCount(), expected);
    }

    // With 60103 but not 60102: 删除 is enabled and does nothing; nothing is editable.
    void deleteWithoutEdit_data() { TestDb::addBackends(); }
    void deleteWithoutEdit()
    {
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        standard(1, 1, "GB 1-2000", "甲");
        historyRow(1, 1, "u");
        // Done before the window opens, so the buttons are checked as they first appear for this
        // account.
        loginWith({60103});
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        QVERIFY(button(w, "RzBt_Delete")->isEnabled());
        QVERIFY(!button(w, "RzBt_Modify")->isEnabled());
        QVERIFY(!button(w, "RzBt_Save")->isEnabled());
        QVERIFY(!button(w, "RzBt_Add")->isEnabled());
        // isVisibleTo asks whether the panel would show along with its window, so the result does
        // not depend on the window itself being on screen.
        QVERIFY(!child<QWidget>(w, "Panel_History")->isVisibleTo(w));
        click(w, "RzBt_Delete");
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunInfo"), 1);
        QVERIFY(!setCell(w->grid(), 0, "BiaoZhunName", "乙"));
        doubleClickCell(w->grid(), 0, "BiaoZhunName");   // 修改 needs 60102: no dialog
        QVERIFY(prompt.calls.isEmpty());
        // With 60102 as well the standard goes with its history and files.
        Sql::execute("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (77, 60102)");
        fileRow(1, 1);
        // The privilege was added straight in the table while the window was open. The signal is
        // raised by hand to make the window look at the account's rights again.
        emit LoginNotifier::instance()->accountChanged(QStringLiteral("clerk"));
        prompt.button(QMessageBox::Yes);
        click(w, "RzBt_Delete");
        // The question names the standard by its number, on a line of its own.
        QCOMPARE(prompt.texts(), QStringList{"确定要删除标准号为: \nGB 1-2000 的记录吗?"});
        // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
        QCOMPARE(rows("SELECT COUNT(*) FROM D_BiaoZhunInfo") + rows("SELECT COUNT(*) FROM C_BiaoZhun_JiLu")
                     + rows("SELECT COUNT(*) FROM C_BiaoZhun_File"),
                 0);
    }

    // Opening for standard 12 while open from the menu with input pending and a file checked out:
    // the open window asks its question; 取消 keeps it (in front, input and check-out kept,
    // nothing new); Yes closes it, its copy's last save written back, then released, and a new one
    // opens on 12; asked for 12 again while a file is checked out only the front, nothing lost.
    void openForStandardTwice_data() { TestDb::addBackends(); }
    void openForStandardTwice()
    {
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        category(2, "行业");
        standard(1, 1, "GB 1-2000", "甲");
        standard(12, 2, "JJG 12-2000", "十二");
        storedFile(1, 1, "甲文本", "a1");
        storedFile(2, 12, "十二文本", "b1");
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *first = openFromMenu();
        QVERIFY(first);
        // Viewing the file checks it out under the current account, which gives the window
        // something to write back when it closes.
        const QString firstCopy = openAttachment(first, prompt, 0);
        QCOMPARE(attachment(1).account, QStringLiteral("Admin"));
        // The copy is newer than the stored content, but no tick follows. The change exists on
        // disk alone until the window is closed.
        saveCopy(firstCopy, "a2", 5);
        // Leaves the row in edit mode without saving; this pending input is what makes the window
        // ask.
        QVERIFY(setCell(first->grid(), 0, "BiaoZhunName", "甲改"));
        // The request names standard 12 in category 2, while the open window stands on standard 1
        // in category 1.
        TParaPack pack;
        pack.recordKey = 12;
        pack.categoryId = 2;
        // Forgets the earlier calls, so the text comparison below sees just the question raised by
        // this opening.
        prompt.clear();
        prompt.button(QMessageBox::Cancel);
        WindowOpeners::open(QStringLiteral("OpenStandardRegister"), pack);
        QCOMPARE(prompt.texts(), QStringList{"数据已更改，是/否保存？"});
        QCOMPARE(StandardRegister(), first);
        QVERIFY(first->list()->isEditing());
        QCOMPARE(mdi.area.activeSubWindow()->widget(), first);
        // The mark must survive 取消, as the window still has the copy open.
        QCOMPARE(attachment(1).account, QStringLiteral("Admin"));

        prompt.clear();
        prompt.button(QMessageBox::Yes);
        // Watches the old window: a QPointer turns null when its object is destroyed, whereas the
        // plain pointer first would dangle.
        QPointer<TTaiZhang_BiaoZhunManage_Form> gone(first);
        WindowOpeners::open(QStringLiteral("OpenStandardRegister"), pack);
        QVERIFY(gone.isNull());
        QCOMPARE(Sql::scalar("SELECT BiaoZhunName FROM D_BiaoZhunInfo WHERE BiaoZhunID = 1").toString(), QStringLiteral("甲改"));
        // "a2" was never picked up by a tick, so it can have reached the row only through the
        // closing of the window.
        QCOMPARE(attachment(1).content, QByteArray("a2"));
        QCOMPARE(attachment(1).account, QString());
        QVERIFY(attachment(1).marked.isNull());
        TTaiZhang_BiaoZhunManage_Form *second = StandardRegister();
        QVERIFY(second);
        // One subwindow in all: the new window took the old one's place and does not stand beside
        // it.
        QCOMPARE(mdi.area.subWindowList().size(), 1);
        QCOMPARE(second->list()->value("BiaoZhunID").toInt(), 12);
        QCOMPARE(NodeData(second->categoryPane()->currentNode()).Id, 2);

        const QString secondCopy = openAttachment(second, prompt, 0);
        QCOMPARE(readAll(secondCopy), QByteArray("b1"));
        saveCopy(secondCopy, "b2", 5);
        // A tab other than the first is chosen as a marker; a window that had been rebuilt or
        // reset would be unlikely to stand on it.
        second->detailTabs()->setCurrentIndex(1);
        prompt.clear();
        WindowOpeners::open(QStringLiteral("OpenStandardRegister"), pack);
        QCOMPARE(StandardRegister(), second);
        QCOMPARE(second->detailTabs()->currentIndex(), 1);
        // There is no pending input this time, so the window has nothing to ask, even with a file
        // checked out.
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(attachment(2).account, QStringLiteral("Admin"));
        QVERIFY(child<QTimer>(second, "Timer_BiaoZhunManage")->isActive());
        // The copy saved before the second request is still followed: the tick stores "b2" and
        // keeps the check-out.
        tick(second);
        QCOMPARE(attachment(2).content, QByteArray("b2"));
        QCOMPARE(attachment(2).account, QStringLiteral("Admin"));
    }

    // 标准相关文档 in the window: 添加 only while the row is not being edited; 查看 checks the file
    // out (the account's other marks released) and the timer stores a later save, still checked
    // out; 退出 writes the last save back, then releases every mark of the account.
    void checkOutInRegister_data() { TestDb::addBackends(); }
    void checkOutInRegister()
    {
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        standard(12, 1, "GB 12-2000", "十二");
        standard(13, 1, "GB 13-2000", "十三");
        storedFile(1, 12, "GB 12-2000", "v1");
        // Belongs to standard 40, which is not in the register, so this file never appears in the
        // list. Its mark belongs to the account all the same.
        storedFile(2, 40, "其他", "other");
        markAsCheckedOut(2);   // from another computer
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        QCOMPARE(w->list()->value("BiaoZhunID").toInt(), 12);
        QCOMPARE(w->detailTabs()->tabText(0), QStringLiteral("标准相关文档"));
        auto *files = child<QTreeWidget>(w, "LV_ManageFile");
        QCOMPARE(files->topLevelItemCount(), 1);
        QCOMPARE(files->topLevelItem(0)->text(0), QStringLiteral("GB 12-2000"));
        QTimer *timer = child<QTimer>(w, "Timer_BiaoZhunManage");
        // The timer runs only while something is checked out, so a freshly opened window has it
        // stopped.
        QVERIFY(!timer->isActive());
        QVERIFY(button(w, "Bt_Add")->isEnabled());
        // Editing any cell puts the row into edit mode, which disables 添加 until the edit is saved
        // or cancelled.
        QVERIFY(setCell(w->grid(), 0, "BiaoZhunName", "十二改"));
        QVERIFY(!button(w, "Bt_Add")->isEnabled());
        click(w, "RzBt_Cancel");
        QVERIFY(button(w, "Bt_Add")->isEnabled());

        const QString copy = openAttachment(w, prompt, 0);
        // The copy is named after FileName plus FileExt, "GB 12-2000" and ".txt".
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("GB 12-2000.txt"));
        QCOMPARE(readAll(copy), QByteArray("v1"));
        QCOMPARE(attachment(1).account, QStringLiteral("Admin"));
        // Opening file 1 released the mark on file 2 as well, since marks are cleared by account
        // and not by window.
        QCOMPARE(attachment(2).account, QString());
        QVERIFY(timer->isActive());
        saveCopy(copy, "v2", 5);
        tick(w);
        QCOMPARE(attachment(1).content, QByteArray("v2"));
        QCOMPARE(attachment(1).account, QStringLiteral("Admin"));
        // The stored time is the copy's own modification time, not the moment of the write-back.
        // Both sides are cut to whole seconds, because fractions are not kept.
        QCOMPARE(attachment(1).marked, QDateTime::fromSecsSinceEpoch(QFileInfo(copy).lastModified().toSecsSinceEpoch()));

        // Saved again, then 退出 before the next tick.
        saveCopy(copy, "v3", 10);
        // Marked once more so that 退出 has a second mark to release, one that this window did not
        // set.
        markAsCheckedOut(2);
        QPointer<TTaiZhang_BiaoZhunManage_Form> gone(w);
        click(w, "RzBt_Exit");
        // The window may be destroyed a little after the click, so the check is repeated and does
        // not look just once.
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(attachment(1).content, QByteArray("v3"));
        QCOMPARE(attachment(1).account, QString());
        QVERIFY(attachment(1).marked.isNull());
        QCOMPARE(attachment(2).account, QString());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(';')));
    }

    // 重新登录 as another account with a file checked out: before the account changes, the last
    // save is written back and the mark released under the account that checked it out; the
    // window goes on with nothing checked out, and a later save is not stored under the new one.
    // The same account again keeps the check-out.
    void reLoginWithCheckOut_data()
    {
        // Adds a bool column to the back-end rows, so both outcomes of a new login are run on
        // them.
        TestDb::addBackends<bool>("otherAccount", {{"as another account", true}, {"as the same account", false}});
    }
    void reLoginWithCheckOut()
    {
        QFETCH(bool, otherAccount);
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        standard(12, 1, "GB 12-2000", "十二");
        storedFile(1, 12, "GB 12-2000", "v1");
        // The flag is bound as a bool and not written into the SQL text, because the back ends
        // spell a truth value differently.
        Sql::execute("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserState, ChangPass) "
                     "VALUES (77, 'clerk', 'clerk', 0, :c)", {{":c", false}});
        // Clears the account set by init(), so that the main window starts logged out and asks for
        // a login.
        SetCurrentZhangHao(QString());
        ScriptedPrompt prompt;
        // Queued before the main window is shown, since showing it leads to the login dialog.
        prompt.dialog(loginAdmin());
        TForm_Main main;
        // The spy is attached before show() so that the signal cannot be missed. wait() needs an
        // emission that comes after it starts, so the login has to finish from the event loop.
        QSignalSpy loggedIn(&main, &TForm_Main::firstLoginDone);
        main.show();
        QVERIFY(loggedIn.wait(5000));
        QVERIFY(loggedIn.first().first().toBool());
        main.action(QStringLiteral("N_BiaoZhun"))->trigger();
        TTaiZhang_BiaoZhunManage_Form *w = StandardRegister();
        QVERIFY(w);
        const QString copy = openAttachment(w, prompt, 0);
        QCOMPARE(attachment(1).account, QStringLiteral("Admin"));
        // Saved but not yet ticked: this is the change that the login as another account has to
        // rescue.
        saveCopy(copy, "v2", 5);

        const QString account = otherAccount ? QStringLiteral("clerk") : QStringLiteral("Admin");
        prompt.dialog(loginAs(account));
        main.action(QStringLiteral("N_ReLogin"))->trigger();
        QCOMPARE(CurrentZhangHao(), account);
        // The register window itself stays open through the login, whichever account is chosen.
        QCOMPARE(StandardRegister(), w);
        // Another account forces the write-back, so the row holds "v2". The same account leaves
        // everything as it was, so the row still holds "v1" and waits for the next tick.
        QCOMPARE(attachment(1).content, otherAccount ? QByteArray("v2") : QByteArray("v1"));
        QCOMPARE(attachment(1).account, otherAccount ? QString() : QStringLiteral("Admin"));
        QCOMPARE(attachment(1).marked.isNull(), otherAccount);
        QTimer *timer = child<QTimer>(w, "Timer_BiaoZhunManage");
        // With nothing checked out any more there is nothing to watch, so the timer stops for the
        // other account.
        QCOMPARE(timer->isActive(), !otherAccount);

        saveCopy(copy, "v3", 10);
        // Works on a stopped timer too, so the step really runs for the other account and must
        // still leave "v3" unstored.
        tick(w);
        QCOMPARE(attachment(1).content, otherAccount ? QByteArray("v2") : QByteArray("v3"));
        QCOMPARE(attachment(1).account, otherAccount ? QString() : QStringLiteral("Admin"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(';')));
        // Freed while the main window, the prompt and the database still exist.
        MdiChild::free(w);
    }

    // The category pane is a file tree: it fills without YeZi, and a rename typed into the label
    // stores the name with an empty Code.
    void renameOnFileTree_data() { TestDb::addBackends(); }
    void renameOnFileTree()
    {
        TESSALY_OPEN_DB(db);
        // The column is removed before the window opens, so a pane that still read YeZi would fail
        // to fill.
        Sql::execute("ALTER TABLE J_BiaoZhunType DROP COLUMN YeZi");
        // The table was changed by a direct statement, so names remembered from before must be
        // dropped for the change to be noticed.
        Db::forgetKnownNames();
        category(1, "国家标准");
        // Starts with a Code that is not empty; otherwise the empty one at the end would prove
        // nothing about the rename.
        Sql::execute("UPDATE J_BiaoZhunType SET Code = 'GB' WHERE ID = 1");
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        QTreeWidget *tree = child<QTreeWidget>(w, "RzTv_Catalog");
        QTreeWidgetItem *node = tree->currentItem();
        QVERIFY(node);
        QCOMPARE(node->text(0), QStringLiteral("国家标准"));
        // The click gives the tree the focus, and F2 then opens the label editor, which takes the
        // focus in turn.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QTest::keyClick(tree, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        type(editor, QStringLiteral("国家计量标准"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Sql::scalar("SELECT Name FROM J_BiaoZhunType WHERE ID = 1").toString(), QStringLiteral("国家计量标准"));
        const QVariant code = Sql::scalar("SELECT Code FROM J_BiaoZhunType WHERE ID = 1");
        // Code must be an empty text and not NULL; toString() gives an empty string for both, so
        // NULL has to be ruled out separately.
        QVERIFY(!code.isNull());
        QCOMPARE(code.toString(), QString());
        QCOMPARE(node->text(0), QStringLiteral("国家计量标准"));
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join(';')));
    }

    // 标准名称 is blue with files (kept current as they go), red when withdrawn; the picture is
    // stored with its Ext; an in-place edit with an empty name is refused.
    void coloursPictureAndEdits_data() { TestDb::addBackends(); }
    void coloursPictureAndEdits()
    {
        TESSALY_OPEN_DB(db);
        category(1, "国家标准");
        standard(1, 1, "GB 1-2000", "甲");
        // Withdrawn and with a file of its own, so it meets both colour rules at once and red has
        // to win.
        standard(2, 1, "GB 2-2000", "乙", "已作废");
        fileRow(1, 1);
        fileRow(2, 2);
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TTaiZhang_BiaoZhunManage_Form *w = openFromMenu();
        QVERIFY(w);
        // Asks the model for the text colour of column 1, the name. An invalid QColor means that
        // no special colour is set.
        auto colour = [&](int row) {
            return w->grid()->model()->data(w->grid()->model()->index(row, 1), Qt::ForegroundRole).value<QColor>();
        };
        QCOMPARE(colour(0), QColor(Qt::blue));
        QCOMPARE(colour(1), QColor(Qt::red));
        auto *files = child<QTreeWidget>(w, "LV_ManageFile");
        QCOMPARE(files->topLevelItemCount(), 1);
        files->setCurrentItem(files->topLevelItem(0));
        // The answer to the question that 删除 raises.
        prompt.button(QMessageBox::Yes);
        click(w, "Bt_Delete");
        QCOMPARE(rows("SELECT COUNT(*) FROM C_BiaoZhun_File WHERE CatalogID = 1"), 0);
        // The colour went without the list being reopened, so deleting the last file updates the
        // row in the open window.
        QVERIFY(!colour(0).isValid());

        // The picture tab: a picture imported is stored with the row, bytes and Ext.
        const QString path = db.baseDir() + "/p.jpg";
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::green);
        QVERIFY(img.save(path, "JPG"));
        // The picture tab is the third one; it is brought to the front before its import button is
        // clicked.
        w->detailTabs()->setCurrentIndex(2);
        prompt.clear();
        prompt.file(path);
        click(w, "RzBt_ImportPicture");
        // Importing only puts the picture into the row being edited. It reaches the database with
        // the save that follows.
        QVERIFY(w->list()->isEditing());
        click(w, "RzBt_Save");
        QVERIFY(!w->list()->isEditing());
        QCOMPARE(Sql::scalar("SELECT Ext FROM D_BiaoZhunInfo WHERE BiaoZhunID = 1").toString(), QStringLiteral(".jpg"));
        QVERIFY(!Sql::scalar("SELECT Picture FROM D_BiaoZhunInfo WHERE BiaoZhunID = 1").toByteArray().isEmpty());

        prompt.clear();
        // Two spaces count as an empty name, so the check looks at the text without its blanks.
        QVERIFY(setCell(w->grid(), 0, "BiaoZhunName", "  "));
        click(w, "RzBt_Save");
        QCOMPARE(prompt.texts(), QStringList{"标准名称不能为空！"});
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Information);
        // The refusal happens before the write: the table still holds the old name while the row
        // stays in edit mode.
        QCOMPARE(Sql::scalar("SELECT BiaoZhunName FROM D_BiaoZhunInfo WHERE BiaoZhunID = 1").toString(), QStringLiteral("甲"));
        // Drops the refused input, so that the window can close later without asking whether to
        // save.
        click(w, "RzBt_Cancel");
        QVERIFY(!w->list()->isEditing());
    }
};

QTEST_MAIN(TestStandardsRegister)
#include "tst_standardsregister.moc"
