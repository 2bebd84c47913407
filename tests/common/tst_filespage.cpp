#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/FilesPage.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QtTest>

namespace {

// The instruments' files (FileType 2 of a shared table, the name with its extension) and the
// certificates' files (FileType holding the owner, the name without its extension).
FileTable tableOf(int which)
{
    FileTable t;
    if (which == 0) {
        t.table = S("JianDingRiQi_File");
        t.kind = S("FileType");
        t.kindValue = 2;
    } else {
        t.table = S("C_ZhengShu_File");
        t.kind = S("FileType");
        t.nameWithExtension = false;
    }
    return t;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int count(const QString &sql) { return Sql::scalar(sql).toInt(); }

void addTableRows()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("table");
    for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
        QTest::addRow("%s: instrument files", b ? "postgres" : "sqlite") << b << 0;
        QTest::addRow("%s: certificate files", b ? "postgres" : "sqlite") << b << 1;
    }
}

}

class TestFilesPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetCurrentZhangHao(S("Admin")); }

    // The user's way over two tables: 添加 through its dialog (only with an owner and the host's
    // say), the entry with its icon, 查看 writing the file to temp/view/ under its stored name,
    // 删除 after the question; only the owner's files (of the table's kind) are listed and
    // deleted with it.
    void addViewDelete_data() { addTableRows(); }
    void addViewDelete()
    {
        QFETCH(int, table);
        TESSALY_OPEN_DB(db);
        const FileTable t = tableOf(table);
        const QString tbl = t.table;
        const QString source = db.baseDir() + S("/检定报告.DOCX");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("report");
        }
        // Another owner's file, and for the shared table one of another kind of the same owner.
        Sql::execute(S("INSERT INTO %1 (FileID, CatalogID, FileType, FileName, FileExt) VALUES (1, 4, %2, 'x', '.pdf')")
                         .arg(tbl, table == 0 ? S("2") : S("4")));
        if (table == 0)
            Sql::execute(S("INSERT INTO JianDingRiQi_File (FileID, CatalogID, FileType, FileName, FileExt) VALUES (2, 3, 1, 'cal.pdf', '.pdf')"));

        ScriptedPrompt prompt;
        QWidget window;
        FilesPageSpec spec;
        spec.table = t;
        bool ownerEditing = false;
        spec.mayAdd = [&] { return !ownerEditing; };
        auto *page = new FilesPage(spec, &window);
        QVERIFY(!button(page, "Bt_Add")->isEnabled());   // no owner yet
        page->setOwner(3);
        page->loadList();
        QCOMPARE(page->list()->count(), 0);
        QVERIFY(activate(&window));
        ownerEditing = true;   // the host's say
        page->updateButtons();
        QVERIFY(!button(page, "Bt_Add")->isEnabled());
        ownerEditing = false;
        page->updateButtons();
        QVERIFY(button(page, "Bt_Add")->isEnabled());

        QString nameShown, caption;
        prompt.dialog([&](QDialog *d) {
            auto *dlg = qobject_cast<AddFileDialog *>(d);
            caption = dlg->windowTitle();
            prompt.file(source);
            dlg->Choose_FilePath()->click();
            nameShown = dlg->Ed_FileName()->text();
            dlg->Bt_Ok()->click();
            return dlg->result();
        });
        click(page, "Bt_Add");
        const QString stored = table == 0 ? S("检定报告.DOCX") : S("检定报告");
        QCOMPARE(caption, S("添加文件"));
        QCOMPARE(nameShown, stored);
        QCOMPARE(page->list()->count(), 1);
        QListWidgetItem *entry = page->list()->item(0);
        QCOMPARE(entry->text(), stored);
        QCOMPARE(FilesPage::entryKind(entry), 0);
        const int id = FilesPage::entryFileId(entry);
        QCOMPARE(id, table == 0 ? 3 : 2);
        Sql q;
        q.exec(S("SELECT CatalogID, FileType, FileName, FileExt, Operator, AddTime, FileContent FROM %1 WHERE FileID = :i").arg(tbl),
               {{S(":i"), id}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), table == 0 ? 2 : 3);
        QCOMPARE(q.value(2).toString(), stored);
        QCOMPARE(q.value(3).toString(), S(".docx"));
        QCOMPARE(q.value(4).toString(), S("Admin"));
        QVERIFY(qAbs(sqlDateTime(q.value(5)).secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(q.value(6).toByteArray(), QByteArray("report"));

        // Read again: only this owner's files of this kind.
        page->loadList();
        QCOMPARE(page->list()->count(), 1);

        // 查看 writes it into temp/view/ under its name with the extension (as stored) and opens it.
        page->list()->setCurrentItem(page->list()->item(0));
        prompt.openResult(true);
        click(page, "Bt_View");
        const QString opened = prompt.lastText();
        QCOMPARE(QFileInfo(opened).fileName(), table == 0 ? S("检定报告.DOCX") : S("检定报告.docx"));
        QCOMPARE(QFileInfo(opened).absolutePath(), QDir(db.baseDir()).absoluteFilePath(S("temp/view")));
        QCOMPARE(readAll(opened), QByteArray("report"));

        // 删除 asks with the entry's name; No keeps, Yes removes row and entry.
        prompt.button(QMessageBox::No);
        click(page, "Bt_Delete");
        QCOMPARE(prompt.texts().last(), S("真的要删除：") + stored + S(" 吗？"));
        QCOMPARE(count(S("SELECT COUNT(*) FROM %1").arg(tbl)), table == 0 ? 3 : 2);
        prompt.button(QMessageBox::Yes);
        click(page, "Bt_Delete");
        QCOMPARE(page->list()->count(), 0);
        QCOMPARE(count(S("SELECT COUNT(*) FROM %1 WHERE FileID = %2").arg(tbl).arg(id)), 0);

        // The owner's files go with it, and no others.
        Sql::execute(S("INSERT INTO %1 (FileID, CatalogID, FileType, FileName, FileExt) VALUES (7, 3, %2, 'y', '.txt')")
                         .arg(tbl, table == 0 ? S("2") : S("3")));
        {
            Transaction tr;
            QCOMPARE(FileStore::removeOwned(t, 3), 1);
            tr.commit();
        }
        QCOMPARE(count(S("SELECT COUNT(*) FROM %1").arg(tbl)), table == 0 ? 2 : 1);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // The page's rights: without them its buttons are off and the actions do nothing; a page
    // without an owner adds nothing.
    void rights_data() { addTableRows(); }
    void rights()
    {
        QFETCH(int, table);
        TESSALY_OPEN_DB(db);
        Sql::execute(S("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                       "VALUES (2, 'viewer', 'viewer', '', 0, :f)"),
                     {{S(":f"), false}});
        Sql::execute(S("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (2, 60101)"));
        const FileTable t = tableOf(table);
        Sql::execute(S("INSERT INTO %1 (FileID, CatalogID, FileType, FileName, FileExt) VALUES (1, 3, %2, 'a', '.txt')")
                         .arg(t.table, table == 0 ? S("2") : S("3")));
        SetCurrentZhangHao(S("viewer"));
        const auto back = qScopeGuard([] { SetCurrentZhangHao(S("Admin")); });
        ScriptedPrompt prompt;
        FilesPageSpec spec;
        spec.table = t;
        spec.addRight = 60101;
        spec.viewRight = 60104;
        spec.deleteRight = 60103;
        FilesPage page(spec);
        page.setOwner(3);
        page.loadList();
        QVERIFY(page.button(S("Bt_Add"))->isEnabled());
        QVERIFY(!page.button(S("Bt_View"))->isEnabled());
        QVERIFY(!page.button(S("Bt_Delete"))->isEnabled());
        page.list()->setCurrentItem(page.list()->item(0));
        page.viewFile();
        page.deleteFile();
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(count(S("SELECT COUNT(*) FROM %1").arg(t.table)), 1);

        page.setOwner(QVariant());
        page.addFile();   // no record: no dialog
        page.loadList();
        QCOMPARE(page.list()->count(), 0);
        QVERIFY(prompt.calls.isEmpty());
    }
};

QTEST_MAIN(TestFilesPage)
#include "tst_filespage.moc"
