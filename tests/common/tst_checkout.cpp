#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/Add_BiaoZhunFile_Frm.h"
#include "common/FilesPage.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves the copy as its program would, later than anything stored so far.
void save(const QString &path, const QByteArray &bytes, int secondsLater)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime));
}

void addFile(int id, int owner, const QString &name, const QString &ext, const QByteArray &content)
{
    Sql::execute(S("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent, Operator, AddTime) "
                   "VALUES (:i, :o, :o, :n, :e, :c, 'Admin', :t)"),
                 {{S(":i"), id}, {S(":o"), owner}, {S(":n"), name}, {S(":e"), ext}, {S(":c"), content},
                  {S(":t"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))}});
}

struct Row {
    QByteArray content;
    QString account;
    QDateTime marked;
};
Row row(int id)
{
    Sql q;
    q.exec(S("SELECT FileContent, ModifyPeople, ModifyDate FROM C_BiaoZhun_File WHERE FileID = :i"), {{S(":i"), id}});
    if (!q.next())
        return {};
    return {q.value(0).toByteArray(), q.value(1).toString(), q.value(2).isNull() ? QDateTime() : sqlDateTime(q.value(2))};
}

QDateTime secondsOf(const QString &path)
{
    return QDateTime::fromSecsSinceEpoch(QFileInfo(path).lastModified().toSecsSinceEpoch());
}

// The standards' attachments page in a small host, as the register shows it.
struct Host {
    QWidget window;
    FilesPage *page;
    explicit Host(int owner) : page(new FilesPage(StandardFiles::pageSpec(), &window))
    {
        page->setOwner(owner);
        page->loadList();
    }
    QTreeWidget *list() const { return page->reportList(); }
    // 查看 on the entry at row; the path the desktop was asked to open.
    QString open(ScriptedPrompt &prompt, int at)
    {
        list()->setCurrentItem(list()->topLevelItem(at));
        prompt.openResult(true);
        click(page, "Bt_View");
        return prompt.lastText();
    }
    // One second passes: the timer's step, and its write-back to its end.
    void tick()
    {
        QMetaObject::invokeMethod(page->checkOutTimer(), "timeout");
        FileTransfer::waitForBackground();
    }
};

void addBackends()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(TestDb::Sqlite);
    QTest::newRow("postgres") << int(TestDb::Postgres);
}

}

class TestCheckOut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetCurrentZhangHao(S("Admin")); }

    // Check-out, a later save written back on the tick (still checked out); a second file of the
    // same name opened after it gets a copy of its own, so a save into the first copy never
    // reaches it; a folder in place of the copy stores nothing; closing writes the last save
    // back, then releases every mark of the account.
    void checkOutWriteBack_data() { addBackends(); }
    void checkOutWriteBack()
    {
        TESSALY_OPEN_DB(db);
        addFile(1, 12, S("GB 1-2000"), S(".pdf"), "first v1");
        addFile(2, 12, S("GB 1-2000"), S(".pdf"), "second v1");
        addFile(3, 40, S("其他"), S(".doc"), "other");
        Sql::execute(S("UPDATE C_BiaoZhun_File SET ModifyPeople = 'Admin', ModifyDate = :t WHERE FileID = 3"),
                     {{S(":t"), QDateTime(QDate(2024, 1, 1), QTime(1, 1, 1))}});
        ScriptedPrompt prompt;
        Host host(12);
        QVERIFY(activate(&host.window));
        QCOMPARE(host.list()->topLevelItemCount(), 2);
        QCOMPARE(host.list()->topLevelItem(0)->text(1), S("2024-05-06 07:08:09"));
        QVERIFY(!host.page->checkOutTimer()->isActive());

        const QString temp = QDir(db.baseDir()).absoluteFilePath(S("temp"));
        const QString first = host.open(prompt, 0);
        QCOMPARE(QFileInfo(first).fileName(), S("GB 1-2000.pdf"));
        QCOMPARE(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(), temp);
        QCOMPARE(readAll(first), QByteArray("first v1"));
        QCOMPARE(row(1).account, S("Admin"));
        QCOMPARE(row(1).marked, secondsOf(first));
        QCOMPARE(row(3).account, QString());   // opening released the account's other mark
        QVERIFY(host.page->checkOutTimer()->isActive());

        save(first, "first v2", 5);
        host.tick();
        QCOMPARE(row(1).content, QByteArray("first v2"));
        QCOMPARE(row(1).marked, secondsOf(first));
        QCOMPARE(row(1).account, S("Admin"));

        const QString second = host.open(prompt, 1);
        QCOMPARE(QFileInfo(second).fileName(), S("GB 1-2000.pdf"));
        QVERIFY(QFileInfo(second).absolutePath() != QFileInfo(first).absolutePath());
        QCOMPARE(row(1).account, QString());
        QVERIFY(row(1).marked.isNull());
        QCOMPARE(row(2).account, S("Admin"));
        // A program still holding the first copy saves it again.
        save(first, "first v3", 10);
        host.tick();
        QCOMPARE(row(2).content, QByteArray("second v1"));
        QCOMPARE(row(1).content, QByteArray("first v2"));

        // The copy made a folder: nothing stored, still checked out.
        const Row before = row(2);
        QVERIFY(QFile::remove(second));
        QVERIFY(QDir().mkdir(second));
        host.tick();
        QCOMPARE(row(2).content, before.content);
        QCOMPARE(row(2).marked, before.marked);
        QCOMPARE(row(2).account, S("Admin"));

        // Saved again, then the register closes before a tick: stored, then released.
        QVERIFY(QDir(second).removeRecursively());
        save(second, "second v2", 5);
        host.page->finishCheckOuts();
        QCOMPARE(row(2).content, QByteArray("second v2"));
        QCOMPARE(row(2).account, QString());
        QVERIFY(row(2).marked.isNull());
        QVERIFY(!host.page->checkOutTimer()->isActive());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A row checked out since from another computer or window (the mark moved, even to the same
    // account) is never written from here; a renamed entry is still written back from where its
    // copy was written; a deleted row stops the timer.
    void markedElsewhere_data() { addBackends(); }
    void markedElsewhere()
    {
        TESSALY_OPEN_DB(db);
        addFile(1, 12, S("a"), S(".txt"), "v1");
        ScriptedPrompt prompt;
        Host host(12);
        QVERIFY(activate(&host.window));
        const QString copy = host.open(prompt, 0);

        Sql::execute(S("UPDATE C_BiaoZhun_File SET FileName = 'renamed' WHERE FileID = 1"));
        save(copy, "v2", 5);
        host.tick();
        QCOMPARE(row(1).content, QByteArray("v2"));

        const QDateTime elsewhere(QDate(2030, 1, 2), QTime(3, 4, 5));
        Sql::execute(S("UPDATE C_BiaoZhun_File SET ModifyDate = :t WHERE FileID = 1"), {{S(":t"), elsewhere}});
        save(copy, "v3", 10);
        host.tick();
        QCOMPARE(row(1).content, QByteArray("v2"));
        QCOMPARE(row(1).marked, elsewhere);
        host.tick();   // nothing left of this window's: the timer stops
        QVERIFY(!host.page->checkOutTimer()->isActive());

        // Opened again, then deleted by another user: nothing written, the timer stops.
        const QString again = host.open(prompt, 0);
        Sql::execute(S("DELETE FROM C_BiaoZhun_File WHERE FileID = 1"));
        save(again, "v4", 5);
        host.tick();
        QVERIFY(!host.page->checkOutTimer()->isActive());
        QCOMPARE(Sql::scalar(S("SELECT COUNT(*) FROM C_BiaoZhun_File")).toInt(), 0);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A user's transfer asked for while a write-back runs waits for it (its dialog up), then
    // runs; a second background job is refused meanwhile.
    void transferWaitsForWriteBack()
    {
        TestDb db(TestDb::Sqlite);
        QVERIFY(db.ok());
        QSemaphore release;
        QStringList order;
        QObject context;
        QVERIFY(FileTransfer::runInBackground(&context, [&](QSqlDatabase, const FileStore::Progress &) {
            release.acquire();
            order << S("write-back");
        }, [&](std::exception_ptr failure) { order << (failure ? S("failed") : S("done")); }));
        QVERIFY(FileTransfer::busy());
        QVERIFY(!FileTransfer::runInBackground(&context, [](QSqlDatabase, const FileStore::Progress &) {}, {}));
        bool dialogShown = false;
        QTimer::singleShot(600, [&] {
            dialogShown = QApplication::activeModalWidget() != nullptr;
            release.release();
        });
        FileTransfer::run(S("x"), [&](QSqlDatabase, const FileStore::Progress &) { order << S("user"); });
        QCOMPARE(order, QStringList({S("write-back"), S("done"), S("user")}));
        QVERIFY(dialogShown);
        QVERIFY(!FileTransfer::busy());
    }

    // Names from the database open in their safe form inside temp/, checked out and written back.
    void hostileNames_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        const QString longName = QString(100, QChar(0x6807));   // 300 bytes
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const char *k = b ? "postgres" : "sqlite";
            QTest::addRow("%s: parent", k) << b << S("../x") << S(".txt") << S("x.txt");
            QTest::addRow("%s: folders", k) << b << S("a/b") << S(".txt") << S("b.txt");
            QTest::addRow("%s: extension with a folder", k) << b << S("c") << S("/../../d.txt") << S("d.txt");
            QTest::addRow("%s: control characters", k) << b << S("a\x01\nb\x7f") << S(".txt") << S("ab.txt");
            QTest::addRow("%s: 300 bytes", k) << b << longName << S(".txt") << QString();
        }
    }
    void hostileNames()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        addFile(1, 12, name, ext, "content");
        ScriptedPrompt prompt;
        Host host(12);
        QVERIFY(activate(&host.window));
        const QString path = host.open(prompt, 0);
        const QString temp = QDir(db.baseDir()).canonicalPath() + S("/temp/");
        QVERIFY2(QFileInfo(path).canonicalFilePath().startsWith(temp), qPrintable(path));
        QCOMPARE(QFileInfo(QFileInfo(path).canonicalPath()).canonicalPath() + S("/"), temp);
        if (!expected.isEmpty())
            QCOMPARE(QFileInfo(path).fileName(), expected);
        QVERIFY(QFileInfo(path).fileName().toUtf8().size() <= 255);
        QCOMPARE(readAll(path), QByteArray("content"));
        QCOMPARE(row(1).account, S("Admin"));
        save(path, "saved", 5);
        host.tick();
        QCOMPARE(row(1).content, QByteArray("saved"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // 添加 through TAdd_BiaoZhunFile_Form (name without extension, typed, stored trimmed), a
    // rename typed in place and stored as typed, a rename of a row deleted meanwhile told and
    // taken back; the buttons follow the rights, the selection and the host's say.
    void addRenameButtons_data() { addBackends(); }
    void addRenameButtons()
    {
        TESSALY_OPEN_DB(db);
        const QString source = db.baseDir() + S("/标准文本.PDF");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pdf");
        }
        ScriptedPrompt prompt;
        bool editing = true;
        FilesPageSpec spec = StandardFiles::pageSpec();
        spec.mayAdd = [&] { return !editing; };
        QWidget window;
        auto *page = new FilesPage(spec, &window);
        page->setOwner(12);
        page->loadList();
        QVERIFY(activate(&window));
        QVERIFY(!button(page, "Bt_Add")->isEnabled());   // the owner's row is being edited
        editing = false;
        page->updateButtons();
        QVERIFY(button(page, "Bt_Add")->isEnabled());
        QVERIFY(!button(page, "Bt_View")->isEnabled());
        QVERIFY(!button(page, "Bt_Delete")->isEnabled());

        QString shown, objectName;
        prompt.dialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TAdd_BiaoZhunFile_Form *>(d);
            objectName = dlg->objectName();
            prompt.file(source);
            dlg->Choose_FilePath()->click();
            shown = dlg->Ed_FileName()->text();
            type(dlg->Ed_FileName(), S("  国家标准 "));
            dlg->Bt_Ok()->click();
            return dlg->result();
        });
        click(page, "Bt_Add");
        QCOMPARE(objectName, S("TAdd_BiaoZhunFile_Form"));
        QCOMPARE(shown, S("标准文本"));
        Sql q;
        q.exec(S("SELECT FileID, CatalogID, FileType, FileName, FileExt, FileContent FROM C_BiaoZhun_File"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 12);
        QCOMPARE(q.value(2).toInt(), 12);
        QCOMPARE(q.value(3).toString(), S("国家标准"));
        QCOMPARE(q.value(4).toString(), S(".pdf"));
        QCOMPARE(q.value(5).toByteArray(), QByteArray("pdf"));
        QTreeWidget *list = page->reportList();
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem *entry = list->topLevelItem(0);
        QCOMPARE(entry->text(0), S("国家标准"));
        QVERIFY(!entry->text(1).isEmpty());
        QVERIFY(button(page, "Bt_View")->isEnabled());
        QVERIFY(button(page, "Bt_Delete")->isEnabled());

        // F2, typed, Enter: stored as typed, blanks and all.
        QVERIFY(activate(&window));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry).center());
        QTest::keyClick(list, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY2(qobject_cast<QLineEdit *>(editor), editor ? editor->metaObject()->className() : "no focus");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, S(" GB 2 "));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the editor commits once back in the event loop
        QCOMPARE(Sql::scalar(S("SELECT FileName FROM C_BiaoZhun_File WHERE FileID = 1")).toString(), S(" GB 2 "));
        QCOMPARE(entry->text(0), S(" GB 2 "));

        // Deleted by another user meanwhile.
        Sql::execute(S("DELETE FROM C_BiaoZhun_File"));
        prompt.button(QMessageBox::Ok);
        QTest::keyClick(list, Qt::Key_F2);
        editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, S("x"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(prompt.lastText(), S("要更新的记录已不存在"));
        QCOMPARE(entry->text(0), S(" GB 2 "));

        // Rights: 60104 alone opens, nothing adds or deletes.
        Sql::execute(S("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                       "VALUES (2, 'viewer', 'viewer', '', 0, :f)"),
                     {{S(":f"), false}});
        Sql::execute(S("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (2, 60104)"));
        addFile(5, 12, S("b"), S(".txt"), "b");
        SetCurrentZhangHao(S("viewer"));
        const auto back = qScopeGuard([] { SetCurrentZhangHao(S("Admin")); });
        FilesPage viewer(StandardFiles::pageSpec());
        viewer.setOwner(12);
        viewer.loadList();
        QVERIFY(!button(&viewer, "Bt_Add")->isEnabled());
        QVERIFY(!button(&viewer, "Bt_View")->isEnabled());
        viewer.reportList()->setCurrentItem(viewer.reportList()->topLevelItem(0));
        QVERIFY(button(&viewer, "Bt_View")->isEnabled());
        QVERIFY(!button(&viewer, "Bt_Delete")->isEnabled());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }
};

QTEST_MAIN(TestCheckOut)
#include "tst_checkout.moc"
