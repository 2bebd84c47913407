/*
 * Drives the document window as a user would, with clicks, keys, drops and menu actions, and
 * checks both the list on screen and the rows in Experience_Catalog and Experience_File. Most
 * tests start from the same seeded catalogues and files, open the window through Opened and queue
 * answers in a ScriptedPrompt before the action that asks. The fixed ids of the seed matter, since
 * later checks count on the numbers that follow them. Each test ends by requiring that no
 * unexpected prompt was recorded.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "common/CategoryPane.h"
#include "common/FileManageTreeUtils.h"
#include "common/Add_FileManage_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "documents/DocumentList.h"
#include "documents/Sys_FileManage_Frm.h"
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QtTest>
#include <sys/stat.h>

namespace {

// 管理制度 (1) with 年度 (2) below it, 技术资料 (3). 年度 holds 2024工作计划.doc and 质量计划.pdf,
// 技术资料 计划表.xls, 100%合格.txt and 100x合格.txt; the root's catalogue 0 holds 根文件.txt.
// 管理制度 has no files of its own.
void seed()
{
    const QList<std::tuple<int, int, const char *>> cats = {{1, 0, "管理制度"}, {2, 1, "年度"}, {3, 0, "技术资料"}};
    for (const auto &[id, parent, name] : cats)
        Sql::execute("INSERT INTO Experience_Catalog (ID, ParentID, Name, Code) VALUES (:i, :p, :n, '')",
                     {{":i", id}, {":p", parent}, {":n", QString::fromUtf8(name)}});
    const QList<std::tuple<int, const char *, const char *>> files = {
        {2, "2024工作计划", ".doc"}, {2, "质量计划", ".pdf"}, {3, "计划表", ".xls"},
        {3, "100%合格", ".txt"},     {3, "100x合格", ".txt"}, {0, "根文件", ".txt"}};
    // Files are numbered 1 to 6 in list order, so 计划表 is file 3 and the first file a test adds is
    // 7. Reordering the list breaks the tests that name these ids.
    int id = 0;
    for (const auto &[cat, name, ext] : files)
        Sql::execute("INSERT INTO Experience_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent, Operator) "
                     "VALUES (:i, :c, :c2, :n, :e, :b, 'Admin')",
                     {{":i", ++id}, {":c", cat}, {":c2", cat}, {":n", QString::fromUtf8(name)}, {":e", QString::fromLatin1(ext)},
                      {":b", QByteArray("content of ") + QByteArray(name)}});
}

int rows(const QString &sql, const SqlParams &p = {}) { return Sql::scalar(sql, p).toInt(); }

// Returns the path so that a call can stand where the path is needed, or an empty string if the
// file can't be opened. The QFile closes on return, so the bytes are on disk before the caller
// uses them.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// The window as the main menu's 文件管理 opens it: in the MDI area, through its opener.
struct Opened {
    QMdiArea area;
    TSys_FileManage_Form *w = nullptr;
    // The area is registered before the opener runs, because the window is expected inside it. If
    // opening fails, w stays null; the tests check it before they use the helpers, which
    // dereference it without a test of their own.
    Opened()
    {
        SetMdiArea(&area);
        area.resize(1000, 700);
        area.show();
        Openers::registerAll();
        if (!Openers::run("TSys_FileManage_Form", nullptr) || area.subWindowList().isEmpty())
            return;
        w = qobject_cast<TSys_FileManage_Form *>(area.subWindowList().first()->widget());
    }
    // The windows close while the area is still registered, and the global pointer is cleared
    // before the area itself is destroyed. Tests declare Opened after the database and the prompt,
    // so it goes first and its windows close while both still exist.
    ~Opened()
    {
        area.closeAllSubWindows();
        SetMdiArea(nullptr);
    }
    QTreeWidget *tree() const { return w->catalogPane()->tree(); }
    QListView *list() const { return w->fileList(); }
    QAction *act(const char *name) const { return w->action(QString::fromLatin1(name)); }
    QString page() const { return w->findChild<QStackedWidget *>("PageControl_Files")->currentWidget()->objectName(); }
    // Id 0 is accepted only for an item without a parent, the root, and any other id only below
    // it. Gives null when the catalogue isn't in the tree, which the delete test relies on.
    QTreeWidgetItem *node(int id) const
    {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if (FileNodeData(*it).Id == id && (id == 0) == !(*it)->parent())
                return *it;
        return nullptr;
    }
    void select(int id) const { tree()->setCurrentItem(node(id)); }
    // Captions in model order, so comparing them checks the sorting as well as the content.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out << list()->model()->index(r, 0).data().toString();
        return out;
    }
    int kind(int row) const { return list()->model()->index(row, 0).data(DocumentList::KindRole).toInt(); }
    QRect rect(int row) const { return list()->visualRect(list()->model()->index(row, 0)); }
    void clickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, rect(row).center());
    }
    // Plays a whole drag on the middle of the viewport: enter, move, then drop, since a view gets
    // the chance to accept the data before the drop arrives. sendEvent delivers at once, so the
    // caller may keep the mime data on the stack.
    void drop(const QMimeData *data) const
    {
        QWidget *vp = list()->viewport();
        const QPoint at = vp->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &dropped);
    }
};

}

// Each test has a data function that calls addBackends, so its body runs once per row added there.
class TestDocumentStore : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, so every window opens under the same account; dropAndPaste
    // expects this name in the Operator column.
    void init() { SetCurrentZhangHao("Admin"); }
    void cleanup() { SetCurrentZhangHao(QString()); }

    // As it opens: the tree expanded, the first catalogue selected with its own files by
    // extension and name; the root shows the welcome page, centred and 50 px above the middle;
    // 文件管理 shows the root's catalogue 0; the catalogue items follow the selection and the
    // stored files of the catalogue itself, not the list.
    void pagesAndItems_data() { TestDb::addBackends(); }
    void pagesAndItems()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QCOMPARE(o.w->windowTitle(), S("文件管理"));
        QVERIFY(o.area.subWindowList().first()->isMaximized());
        QCOMPARE(o.tree()->topLevelItem(0)->text(0), S("文件分类目录"));
        QVERIFY(o.node(2)->parent() == o.node(1) && o.node(1)->isExpanded());
        QCOMPARE(o.w->selectedCatalogId(), 1);
        QCOMPARE(o.page(), S("Page_Files"));
        QCOMPARE(o.names(), QStringList());
        QVERIFY(o.act("BarBt_DeleteCatalog")->isEnabled());   // 年度's files do not count
        QVERIFY(o.act("BarBt_RenameCatalog")->isEnabled());

        o.select(3);
        // The extension sorts before the name: both .txt files precede the .xls, and % comes
        // before x.
        QCOMPARE(o.names(), (QStringList{S("100%合格"), S("100x合格"), S("计划表")}));
        QCOMPARE(o.kind(2), 1);   // .xls
        QCOMPARE(o.kind(0), -1);
        // The catalogue holds three files of its own, so deleting is off both in the menu and on
        // the button.
        QVERIFY(!o.act("BarBt_DeleteCatalog")->isEnabled());
        QVERIFY(!child<QWidget>(o.w, "SpB_DeleteCatalog")->isEnabled());
        QVERIFY(!button(o.w, "Bt_View")->isEnabled());
        o.clickRow(2);
        QVERIFY(button(o.w, "Bt_View")->isEnabled() && button(o.w, "Bt_Delete")->isEnabled());

        o.select(0);
        QCOMPARE(o.page(), S("Page_Welcome"));
        QVERIFY(!o.act("BarBt_DeleteCatalog")->isEnabled() && !o.act("BarBt_RenameCatalog")->isEnabled());
        QWidget *welcome = child<QWidget>(o.w, "Page_Welcome");
        QWidget *block = child<QWidget>(o.w, "Panel_Welcome");
        // Makes sure the page has been laid out; the centring checks below would say little about
        // a page of almost no height.
        QVERIFY(welcome->height() > 200);
        // One pixel of slack covers the rounding of whole-number centres.
        QVERIFY(qAbs(block->geometry().center().x() - welcome->width() / 2) <= 1);
        // In a page 600 high, a block of 100 would start at 250 and so must sit at 200.
        QCOMPARE(block->y(), (welcome->height() - block->height()) / 2 - 50);
        QCOMPARE(child<QLabel>(o.w, "Label_Welcome")->text(), S(" 欢迎使用"));

        // The root stays selected here; the action alone switches from the welcome page to the
        // files of catalogue 0.
        o.act("BarBt_FileManage")->trigger();
        QCOMPARE(o.page(), S("Page_Files"));
        QCOMPARE(child<QLabel>(o.w, "Label_FileBar")->text(), S(" 管理文件"));
        QCOMPARE(o.names(), QStringList{S("根文件")});
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }

    // Three files, a folder, a pipe and a missing path dropped from the desktop: the three files
    // go in, named without their extension (.DOC kept as .doc, with the Word icon) and without
    // an add time; a pasted text adds nothing, a pasted cut adds a copy and leaves the source.
    void dropAndPaste_data() { TestDb::addBackends(); }
    void dropAndPaste()
    {
        TESSALY_OPEN_DB(db);
        seed();
        const QString dir = db.baseDir() + S("/desk");
        QVERIFY(QDir().mkpath(dir + S("/文件夹")));
        const QString doc = writeFile(dir + S("/report.DOC"), "doc bytes");
        const QString xlsx = writeFile(dir + S("/统计 表.xlsx"), "xlsx bytes");
        const QString bare = writeFile(dir + S("/README"), "readme");
        const QString pipe = dir + S("/pipe");
        // Opening a pipe that nobody writes to blocks the reader, so an import that tried to read
        // it would hang the test rather than just fail it.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        o.select(3);
        QVERIFY(activate(o.w));

        QMimeData dropped;
        // Of the seven addresses only the three regular local files may go in; the web address is
        // skipped like the folder, the pipe and the missing path.
        dropped.setUrls({QUrl::fromLocalFile(doc), QUrl::fromLocalFile(dir + S("/文件夹")), QUrl::fromLocalFile(pipe),
                         QUrl::fromLocalFile(xlsx), QUrl::fromLocalFile(dir + S("/missing.txt")),
                         QUrl::fromLocalFile(bare), QUrl(S("http://example.com/x.doc"))});
        o.drop(&dropped);
        // Three seeded files plus the three dropped ones.
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File WHERE CatalogID = 3"), 6);
        Sql q;
        // The seed ends at 6, so this reads just the new rows, and in id order they must follow
        // the order of the drop.
        q.exec("SELECT FileName, FileExt, FileType, Operator, AddTime, FileContent FROM Experience_File "
               "WHERE FileID > 6 ORDER BY FileID");
        const QList<std::tuple<QString, QString, QByteArray>> expected = {
            {S("report"), S(".doc"), "doc bytes"}, {S("统计 表"), S(".xlsx"), "xlsx bytes"}, {S("README"), QString(), "readme"}};
        for (const auto &[name, ext, bytes] : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), name);
            QCOMPARE(q.value(1).toString(), ext);
            QCOMPARE(q.value(2).toInt(), 3);
            QCOMPARE(q.value(3).toString(), S("Admin"));
            QVERIFY(q.value(4).isNull());
            QCOMPARE(q.value(5).toByteArray(), bytes);
        }
        QVERIFY(!q.next());
        // New entries are appended in the order dropped, not sorted in; the first three places
        // still belong to the seeded files.
        QCOMPARE(o.names().mid(3), (QStringList{S("report"), S("统计 表"), S("README")}));
        // The stored .doc counts as kind 0 although the source was named .DOC; .xlsx doesn't share
        // the kind 1 of .xls.
        QCOMPARE(o.kind(3), 0);
        QCOMPARE(o.kind(4), -1);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));

        // Text on the clipboard: nothing.
        QGuiApplication::clipboard()->setText(doc);
        click(o.w, "Bt_Paste");
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File"), 9);

        // A cut in the file manager: pasted as a copy, the source stays as it was.
        const QString cut = writeFile(dir + S("/剪切.txt"), "cut bytes");
        // Created on the heap because the clipboard takes ownership of it, unlike the dropped data
        // above.
        auto *data = new QMimeData;
        // The format file managers of the GNOME family use: the operation on the first line, then
        // one encoded URL per line.
        data->setData(S("x-special/gnome-copied-files"), "cut\n" + QUrl::fromLocalFile(cut).toEncoded() + "\n");
        QGuiApplication::clipboard()->setMimeData(data);
        o.act("N_PasteFile")->trigger();
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File WHERE CatalogID = 3 AND FileName = :n AND FileExt = '.txt'",
                      {{":n", S("剪切")}}),
                 1);
        QVERIFY(QFileInfo(cut).isFile());
        // The nine bytes of "cut bytes": the source is neither moved nor emptied.
        QCOMPARE(QFileInfo(cut).size(), 9);
        QCOMPARE(o.names().last(), S("剪切"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }

    // 查询 over every catalogue, by extension and then name, the typed text taken literally;
    // 删除目录 follows the catalogue's own files whatever the search lists.
    void findAcrossCatalogues_data() { TestDb::addBackends(); }
    void findAcrossCatalogues()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QVERIFY(activate(o.w));
        auto *box = child<QLineEdit>(o.w, "Edit_FileName");
        type(box, S("计划"));
        click(o.w, "Bt_Query");
        // Hits from catalogues 2 and 3 although 1 is selected, ordered .doc, .pdf, .xls.
        QCOMPARE(o.names(), (QStringList{S("2024工作计划"), S("质量计划"), S("计划表")}));
        QCOMPARE(o.kind(0), 0);
        QVERIFY(o.act("BarBt_DeleteCatalog")->isEnabled());   // 管理制度 still has none of its own

        // Taken as a wildcard, % would list all six files; taken literally, it fits one. Return in
        // the box must search just as the button does.
        type(box, S("%"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(o.names(), QStringList{S("100%合格")});
        type(box, QString());
        click(o.w, "Bt_Query");
        // An empty text finds every file, including the one in the root's catalogue 0.
        QCOMPARE(o.names().size(), 6);

        o.select(3);
        type(box, S("年度无此文件"));
        click(o.w, "Bt_Query");
        QCOMPARE(o.names(), QStringList());
        QVERIFY(!o.act("BarBt_DeleteCatalog")->isEnabled());   // its own three files, though none is listed
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }

    // Catalogues: a two-level delete takes both catalogues and the files below; added ones are
    // "新添目录" with an empty code, and may be named nothing.
    void catalogues_data() { TestDb::addBackends(); }
    void catalogues()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QVERIFY(activate(o.w));
        o.select(1);
        // The answer is queued first, because the question is asked and answered inside trigger().
        prompt.button(QMessageBox::Cancel);
        o.act("BarBt_DeleteCatalog")->trigger();
        QCOMPARE(prompt.texts().last(), S("警告：管理制度 目录下的所有记录将被删除！"));
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_Catalog"), 3);
        prompt.button(QMessageBox::Ok);
        // The button must lead to the same delete as the menu action tried above.
        child<QAbstractButton>(o.w, "SpB_DeleteCatalog")->click();
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_Catalog WHERE ID IN (1, 2)"), 0);
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File WHERE CatalogID IN (1, 2)"), 0);
        // Six seeded files less the two in 年度; the other catalogue and the root keep theirs.
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File"), 4);
        QVERIFY(!o.node(1) && !o.node(2));

        // A child of 技术资料, renamed to nothing as the label is typed.
        o.select(3);
        o.act("BarBt_AddSubCatalog")->trigger();
        QTreeWidgetItem *added = o.tree()->currentItem();
        QCOMPARE(added->parent(), o.node(3));
        const int id = FileNodeData(added).Id;
        // Follows the highest id left, 3; the freed ids 1 and 2 are not used again.
        QCOMPARE(id, 4);
        // The row is stored with its default name at once, before the label is edited, so the
        // typing below is a rename.
        QCOMPARE(Sql::scalar("SELECT Name FROM Experience_Catalog WHERE ID = 4").toString(), S("新添目录"));
        // Adding opens the label for editing and gives it the focus, which is why the window has
        // to be activated earlier.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        // Polls, since the edited text reaches the database only after the key press has been
        // handled.
        QTRY_COMPARE(rows("SELECT COUNT(*) FROM Experience_Catalog WHERE ID = 4 AND Name = '' AND Code = ''"), 1);
        QCOMPARE(added->text(0), QString());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }

    // Adding through 添加文件: the path is required, the name box is editable and its trimmed
    // text stored with the time added; the entry appears selected.
    void addByDialog_data() { TestDb::addBackends(); }
    void addByDialog()
    {
        TESSALY_OPEN_DB(db);
        seed();
        const QString source = writeFile(db.baseDir() + S("/方案.DOCX"), "plan");
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        o.select(3);
        QVERIFY(activate(o.w));
        QString shown;
        // Runs while the click on Bt_Add below is still in progress and plays the user inside the
        // dialog. The caption is only noted here and compared later, as a failing QCOMPARE returns
        // without a value, which a lambda returning int can't do.
        prompt.dialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TAdd_FileManage_Form *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            // Answers the message about the missing file; the dialog has to stay open after it for
            // the steps that follow.
            prompt.button(QMessageBox::Ok);
            dlg->Bt_Ok()->click();   // no file yet
            prompt.file(source);
            dlg->Choose_FilePath()->click();
            shown = dlg->Ed_FileName()->text();
            type(dlg->Ed_FileName(), S(" 新方案 "));
            dlg->Bt_Ok()->click();
            return dlg->result();
        });
        click(o.w, "Bt_Add");
        QVERIFY(prompt.texts().contains(S("请选择文件！")));
        // Choosing a file fills the name box with the file name less its extension.
        QCOMPARE(shown, S("方案"));
        Sql q;
        // The first id after the six seeded files.
        q.exec("SELECT FileName, FileExt, CatalogID, FileType, AddTime, FileContent FROM Experience_File WHERE FileID = 7");
        QVERIFY(q.next());
        // The spaces typed around the name are gone and the extension is stored in lower case.
        QCOMPARE(q.value(0).toString(), S("新方案"));
        QCOMPARE(q.value(1).toString(), S(".docx"));
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toInt(), 3);
        QVERIFY(qAbs(sqlDateTime(q.value(4)).secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(q.value(5).toByteArray(), QByteArray("plan"));
        QCOMPARE(o.names().last(), S("新方案"));
        // Row 3 comes after the three seeded files, and the new entry is the current one.
        QCOMPARE(o.list()->currentIndex().row(), 3);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }

    // A caption typed in place is stored as typed; a file another user deleted meanwhile says
    // so and shows its caption again. Several selected files go after one question.
    void renameAndDelete_data() { TestDb::addBackends(); }
    void renameAndDelete()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        o.select(3);
        QVERIFY(activate(o.w));
        o.clickRow(2);   // 计划表
        QTest::keyClick(o.list(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // The spaces must survive: a caption edited in place is not trimmed, unlike the name in
        // the add dialog.
        type(editor, S(" 新 计划 "));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate hands the text over once the key has been handled.
        QTRY_COMPARE(Sql::scalar("SELECT FileName FROM Experience_File WHERE FileID = 3").toString(), S(" 新 计划 "));
        QCOMPARE(o.names().at(2), S(" 新 计划 "));
        // File 3 and catalogue 3 share their number, so this shows that the rename went to the
        // file and not to the catalogue.
        QCOMPARE(Sql::scalar("SELECT Name FROM Experience_Catalog WHERE ID = 3").toString(), S("技术资料"));

        // Deleted behind the window's back: the list still shows the row, so it can be edited
        // though nothing is left to update.
        Sql::execute("DELETE FROM Experience_File WHERE FileID = 3");
        QTest::keyClick(o.list(), Qt::Key_F2);
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        type(editor, S("别人删了"));
        prompt.button(QMessageBox::Ok);
        QTest::keyClick(editor, Qt::Key_Return);
        // Until a message has come the list may be empty; value() then gives an empty string,
        // where last() would be invalid.
        QTRY_COMPARE(prompt.texts().value(prompt.texts().size() - 1), S("要更新的记录已不存在"));
        QCOMPARE(o.names().at(2), S(" 新 计划 "));

        o.clickRow(0);
        o.clickRow(1, Qt::ControlModifier);
        prompt.button(QMessageBox::No);
        click(o.w, "Bt_Delete");
        QCOMPARE(prompt.texts().last(), S("真的要删除：所选的文件 吗？"));
        // Three files less the one deleted directly; answering No must leave both selected ones.
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File WHERE CatalogID = 3"), 2);
        prompt.button(QMessageBox::Yes);
        o.act("N_DeleteFile")->trigger();
        QCOMPARE(rows("SELECT COUNT(*) FROM Experience_File WHERE CatalogID = 3"), 0);
        QCOMPARE(o.names(), QStringList());   // read again: the row deleted elsewhere is gone too
        QVERIFY(!button(o.w, "Bt_Delete")->isEnabled());
        QVERIFY(o.act("BarBt_DeleteCatalog")->isEnabled());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }

    // 查看 writes the file into temp/view/ as its name plus extension in a safe form (hostile names
    // stay inside it) and opens it; a failed opening is told by the document kind.
    void openFiles_data() { TestDb::addBackends(); }
    void openFiles()
    {
        TESSALY_OPEN_DB(db);
        struct Case {
            QString name, ext;
            bool opens;
            QString message;   // empty: none
        };
        // The failure texts differ by extension: .doc names Word and .xls names Excel, .pdf and
        // .docx get the missing-file text, and .jpg fails silently. The later names try to leave
        // the folder, hold control characters or exceed the length limit. The literal with \x1f is
        // split because the d after it would be read as another hex digit.
        const QString missing = S("文件不存在，无法打开文件！");
        const QList<Case> cases = {
            {S("计划表"), S(".xls"), true, {}},
            {S("说明"), S(".pdf"), false, missing},
            {S("新版"), S(".docx"), false, missing},
            {S("旧版"), S(".doc"), false, S("无法打开文件，可能是系统中未安装Word！")},
            {S("表格"), S(".xls"), false, S("无法打开文件，可能是系统中未安装Excel！")},
            {S("照片"), S(".jpg"), false, {}},
            {S("../x"), S(".txt"), true, {}},
            {S("a/b"), S(".txt"), true, {}},
            {S("c\x01\x1f" "d"), S(".txt"), true, {}},
            {QString(120, QChar(0x6587)), S(".txt"), true, {}},   // 360 bytes
            {S("../../.."), S(""), true, {}},
        };
        Sql::execute("INSERT INTO Experience_Catalog (ID, ParentID, Name, Code) VALUES (1, 0, 'c', '')");
        // The content of each file is its index, which later proves that the right file was
        // written out.
        for (int i = 0; i < cases.size(); ++i)
            Sql::execute("INSERT INTO Experience_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent) "
                         "VALUES (:i, 1, 1, :n, :e, :b)",
                         {{":i", i + 1}, {":n", cases[i].name}, {":e", cases[i].ext}, {":b", QByteArray::number(i)}});
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QVERIFY(activate(o.w));
        const QString temp = QDir(db.baseDir()).absoluteFilePath(S("temp/view"));
        for (int i = 0; i < cases.size(); ++i) {
            // The list is sorted by extension and name, so the row has to be looked up by its file
            // id.
            int row = -1;
            for (int r = 0; r < o.list()->model()->rowCount(); ++r)
                if (o.list()->model()->index(r, 0).data(DocumentList::FileIdRole).toInt() == i + 1)
                    row = r;
            QVERIFY(row >= 0);
            // Remembers how many messages there were, so that only those of this case are compared
            // below.
            const int before = int(prompt.texts().size());
            prompt.openResult(cases[i].opens);
            if (!cases[i].message.isEmpty())
                prompt.button(QMessageBox::Ok);
            o.clickRow(row);
            QTest::mouseDClick(o.list()->viewport(), Qt::LeftButton, Qt::NoModifier, o.rect(row).center());
            // Searches from the end for the newest openWith call. Should it belong to an earlier
            // case, the content check below would fail, since no two files hold the same number.
            const auto found = std::find_if(prompt.calls.rbegin(), prompt.calls.rend(),
                                            [](const ScriptedPrompt::Call &c) { return c.kind == "openWith"; });
            if (found == prompt.calls.rend())
                QFAIL(qPrintable(S("not opened: ") + prompt.texts().join(S(" | ")) + S(" ") + QString::number(prompt.calls.size())));
            const ScriptedPrompt::Call open = *found;
            const QFileInfo written(open.text);
            // The file must lie directly in the folder: a name like a/b may not create a
            // subfolder, nor may ../x climb out.
            QCOMPARE(written.absolutePath(), temp);
            QVERIFY2(written.isFile() && !written.isSymLink(), qPrintable(open.text));
            QFile f(open.text);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray::number(i));
            // 255 bytes is the usual limit for a file name on Linux. The case of 120 characters at
            // 3 bytes each, plus .txt, comes to 364 and has to be shortened without losing the
            // extension.
            QVERIFY(written.fileName().toUtf8().size() <= 255);
            if (!cases[i].ext.isEmpty())
                QVERIFY(written.fileName().endsWith(cases[i].ext));
            // The whole list is compared, so an extra message fails the test as much as a missing
            // one.
            const QStringList said = prompt.texts().mid(before);
            QCOMPARE(said, cases[i].message.isEmpty() ? QStringList() : QStringList{cases[i].message});
        }
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join(S(" | "))));
    }
};

QTEST_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
