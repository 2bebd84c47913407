/*
 * Runs the export of standards' attachments from a database into a temporary folder, then compares
 * the files, their bytes and the progress bar with what was stored. A case fills the tables
 * through addStandard and addFile, queues its replies in a ScriptedPrompt, and opens the dialog
 * from the register window or through OpenExportAttachmentsDialog with category ids. The handler
 * built by exportInto clicks through the dialog and leaves what it saw in an ExportRun, which the
 * case reads afterwards. Replies must be queued before the call that opens the dialog, since the
 * dialog is driven from within that call.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/AttachmentExport.h"
#include "data/Sql.h"
#include "app/Openers.h"
#include "common/Sys_Functions.h"
#include "standards/Export_BiaoZhunFile_Frm.h"
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The number is derived from the id, so id 3 gives "GB 3-2000" and two standards of one case never
// share a number.
void addStandard(int id, int category)
{
    Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName) "
                                "VALUES (:id, :c, :code, '标准')"),
                 {{":id", id}, {":c", category}, {":code", QStringLiteral("GB %1-2000").arg(id)}});
}

// The standard's id goes into the file's CatalogID. A category therefore reaches its files in two
// steps: category to standard, then standard to file.
void addFile(int fileId, int standard, const QString &name, const QString &ext, const QByteArray &bytes)
{
    Sql::execute(QStringLiteral("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileName, FileExt, FileContent) "
                                "VALUES (:id, :s, :n, :e, :b)"),
                 {{":id", fileId}, {":s", standard}, {":n", name}, {":e", ext}, {":b", bytes}});
}

// A file that cannot be opened yields "<missing>" and not an empty array, so a comparison tells an
// absent file from an empty one.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden and system entries are listed too, so a leftover dot file or a dangling link would fail
// the comparison. Folders are left out, and the result is sorted by name.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Drives the export dialog: the folder through the browse button, 开始, then waits for the end.
struct ExportRun {
    // Each value the progress bar reported, in order; a repeated value is not signalled again by
    // Qt.
    QList<int> bar;
    // True when, after the run, 开始 is enabled again and 停止 is not.
    bool startBack = false;
};

// The returned handler holds run by reference, so the ExportRun must outlive the dialog. The
// folder reply must be queued as well, because the browse button asks for it.
ScriptedPrompt::DialogHandler exportInto(ExportRun &run, bool stopAtOnce = false)
{
    return [&run, stopAtOnce](QDialog *d) {
        auto *bar = d->findChild<QProgressBar *>("RzProgressBar");
        // Connected before 开始 is clicked so that the first value is not missed. With d as context
        // the connection ends with the dialog.
        QObject::connect(bar, &QProgressBar::valueChanged, d, [&run](int v) { run.bar << v; });
        button(d, "RzRFBt_ExportDirStr")->click();
        button(d, "RzBt_Star")->click();
        if (stopAtOnce) {
            button(d, "RzBt_Stop")->click();
            if (button(d, "RzBt_Stop")->isEnabled() || button(d, "RzBt_Star")->isEnabled())
                return int(QDialog::Rejected);   // 停止 goes off at once; 开始 waits for the worker
        }
        // qWaitFor keeps the event loop running, which lets the dialog take in the worker's
        // progress and its end. After 20 seconds the handler gives up with Rejected and startBack
        // stays false.
        if (!QTest::qWaitFor([d] { return button(d, "RzBt_Star")->isEnabled(); }, 20000))
            return int(QDialog::Rejected);
        run.startBack = !button(d, "RzBt_Stop")->isEnabled();
        button(d, "RzBt_Cancel")->click();
        return d->result();
    };
}

}

class TestAttachmentExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }

    // 导出附件 of the register exports the selected category and those below it.
    void fromRegister_data() { TestDb::addBackends(); }
    void fromRegister()
    {
        TESSALY_OPEN_DB(db);
        // Category 2 lies below 1 while 3 stands beside it, so choosing 国标 must bring the files of
        // 1 and 2 and leave out 三.pdf.
        Sql::execute("INSERT INTO J_BiaoZhunType (ID, ParentID, Name) VALUES (1, 0, '国标'), (2, 1, '计量'), (3, 0, '行业')");
        addStandard(1, 1);
        addStandard(2, 2);
        addStandard(3, 3);
        addFile(1, 1, QStringLiteral("一"), QStringLiteral(".pdf"), QByteArray("1"));
        addFile(2, 2, QStringLiteral("二"), QStringLiteral(".pdf"), QByteArray("2"));
        addFile(3, 3, QStringLiteral("三"), QStringLiteral(".pdf"), QByteArray("3"));
        QMdiArea area;
        SetMdiArea(&area);
        area.resize(1280, 900);
        area.show();
        Openers::run(QStringLiteral("OpenStandardRegister"), nullptr);
        TTaiZhang_BiaoZhunManage_Form *w = StandardRegister();
        QVERIFY(w);
        auto *tree = child<QTreeWidget>(w, "RzTv_Catalog");
        // The first top-level item is the root of the pane; the stored categories start below it.
        QTreeWidgetItem *guoBiao = tree->topLevelItem(0)->child(0);
        QCOMPARE(guoBiao->text(0), QStringLiteral("国标"));
        tree->setCurrentItem(guoBiao);
        QTemporaryDir out;
        ScriptedPrompt prompt;
        ExportRun run;
        prompt.dialog(exportInto(run)).file(out.path()).button(QMessageBox::Ok);
        button(w, "RzBt_ExportFile")->click();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.first().text, QStringLiteral("TExport_BiaoZhunFile_Form"));
        QCOMPARE(entries(out.path()), QStringList({"一.pdf", "二.pdf"}));
        // Two files make steps of 1/2 and 2/2, hence 50 and 100.
        QCOMPARE(run.bar, QList<int>({50, 100}));
        // The register window is freed while the area and the database still exist, and the global
        // area pointer is cleared before the local area goes out of scope.
        for (QMdiSubWindow *s : area.subWindowList())
            MdiChild::free(s->widget());
        SetMdiArea(nullptr);
    }

    // Three attachments of a category and the one below it: the bar at 33, 66, 100, exactly those
    // files with their bytes; two of one name both kept; hostile names stay inside the folder; a
    // link at a name is replaced, its target untouched; a folder ending in "/" works.
    void exportsSubtree_data() { TestDb::addBackends(); }
    void exportsSubtree()
    {
        TESSALY_OPEN_DB(db);
        addStandard(1, 10);
        addStandard(2, 11);
        addStandard(3, 99);   // another category: not exported
        addFile(1, 1, QStringLiteral("计划"), QStringLiteral(".doc"), QByteArray("first"));
        addFile(2, 2, QStringLiteral("计划"), QStringLiteral(".doc"), QByteArray("second"));
        // The separators, the leading dots and the control character must all go, which leaves
        // "xy.txt". The 70000 bytes show that a larger content arrives complete.
        addFile(3, 2, QStringLiteral("../../x\x01y"), QStringLiteral(".txt"), QByteArray(70000, 'z'));
        addFile(4, 3, QStringLiteral("other"), QStringLiteral(".doc"), QByteArray("no"));
        QTemporaryDir out, outside;
        QFile victim(outside.filePath("victim"));
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
        victim.close();
        // The link sits at the very name the third file will get, so writing through it would
        // overwrite "keep" in the other folder.
        QVERIFY(QFile::link(victim.fileName(), QDir(out.path()).filePath("xy.txt")));

        ScriptedPrompt prompt;
        ExportRun run;
        prompt.dialog(exportInto(run)).file(out.path() + QLatin1Char('/')).button(QMessageBox::Ok);
        OpenExportAttachmentsDialog({10, 11});
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        // Call 0 is the dialog itself, so call 1 is the folder chooser raised by the browse
        // button.
        QCOMPARE(prompt.calls.at(1).kind, QStringLiteral("directory"));
        QCOMPARE(prompt.calls.at(1).title, QStringLiteral("\"选择\"文件导出路径"));
        QCOMPARE(prompt.texts().last(), QStringLiteral("文件导出完成。"));
        // The percentage is cut to a whole number: 100/3 gives 33, 200/3 gives 66, 300/3 gives
        // 100.
        QCOMPARE(run.bar, QList<int>({33, 66, 100}));
        QVERIFY(run.startBack);
        // "计划 (2).doc" comes before "计划.doc" because a space sorts before a full stop. The plain
        // name belongs to file 1 and the counter to file 2.
        QCOMPARE(entries(out.path()), QStringList({"xy.txt", "计划 (2).doc", "计划.doc"}));
        QCOMPARE(read(out.filePath("计划.doc")), QByteArray("first"));
        QCOMPARE(read(out.filePath("计划 (2).doc")), QByteArray("second"));
        QCOMPARE(read(out.filePath("xy.txt")), QByteArray(70000, 'z'));
        QVERIFY(!QFileInfo(out.filePath("xy.txt")).isSymLink());
        QCOMPARE(read(victim.fileName()), QByteArray("keep"));

        // Again into the same folder: the files are replaced, no counter against the last export.
        Sql::execute(QStringLiteral("UPDATE C_BiaoZhun_File SET FileContent = :b WHERE FileID = 1"), {{":b", QByteArray("newer")}});
        ExportRun again;
        prompt.dialog(exportInto(again)).file(out.path()).button(QMessageBox::Ok);
        OpenExportAttachmentsDialog({10, 11});
        // Still three entries: the counter separates names within one run and takes no account of
        // files already in the folder.
        QCOMPARE(entries(out.path()), QStringList({"xy.txt", "计划 (2).doc", "计划.doc"}));
        QCOMPARE(read(out.filePath("计划.doc")), QByteArray("newer"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // No folder: the warning and nothing else; an empty category ends at once with the message; a
    // file that cannot be written says why instead of passing for a finished export.
    void emptyAndFailures_data() { TestDb::addBackends(); }
    void emptyAndFailures()
    {
        TESSALY_OPEN_DB(db);
        addStandard(1, 10);
        addFile(1, 1, QStringLiteral("a"), QStringLiteral(".doc"), QByteArray("a"));
        ScriptedPrompt prompt;
        // No folder is chosen before 开始 here, so the dialog must stay idle: 开始 enabled, 停止
        // disabled.
        prompt.dialog([](QDialog *d) {
            button(d, "RzBt_Star")->click();
            const bool idle = button(d, "RzBt_Star")->isEnabled() && !button(d, "RzBt_Stop")->isEnabled();
            button(d, "RzBt_Cancel")->click();
            return idle ? d->result() : int(QDialog::Accepted);
        });
        prompt.button(QMessageBox::Ok);
        OpenExportAttachmentsDialog({10});
        QCOMPARE(prompt.texts(), QStringList({"请选择导出路径！"}));

        QTemporaryDir out;
        ExportRun run;
        prompt.dialog(exportInto(run)).file(out.path()).button(QMessageBox::Ok);
        // No standard lies in category 12, so there is nothing to write and the run still ends
        // with the normal message.
        OpenExportAttachmentsDialog({12});
        QCOMPARE(prompt.texts().last(), QStringLiteral("文件导出完成。"));
        QVERIFY(entries(out.path()).isEmpty());

        // A folder holding the name: the file cannot take its place.
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("a.doc")));
        ExportRun failed;
        prompt.dialog(exportInto(failed)).file(out.path()).button(QMessageBox::Ok);
        OpenExportAttachmentsDialog({10});
        QVERIFY(prompt.texts().last().startsWith(QStringLiteral("文件导出在“a.doc”处停止：")));
        QVERIFY(prompt.texts().last().endsWith(QStringLiteral("已导出 0 个文件，共 1 个。")));
        // A failed export must also hand the buttons back, so that another can be started.
        QVERIFY(failed.startBack);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // 停止 goes off at once and the export ends after the file in hand: what was written stays
    // whole, no message, 开始 comes back. Closing mid-export stops and waits: no worker outlives it.
    void stopAndClose_data() { TestDb::addBackends(); }
    void stopAndClose()
    {
        TESSALY_OPEN_DB(db);
        addStandard(1, 10);
        // Sixty files of 512 KiB make 30 MiB, enough work for 停止 to arrive while files are still
        // left.
        const QByteArray big(512 * 1024, 'b');
        for (int i = 1; i <= 60; ++i)
            addFile(i, 1, QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral(".bin"), big);
        QTemporaryDir out;
        ScriptedPrompt prompt;
        ExportRun run;
        // No message button is queued, since a stopped export is expected to end silently.
        prompt.dialog(exportInto(run, true)).file(out.path());
        OpenExportAttachmentsDialog({10});
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QVERIFY(prompt.texts().isEmpty());
        QVERIFY(run.startBack);
        const QStringList written = entries(out.path());
        // How many files were finished depends on timing; the check needs fewer than 60, and none
        // at all would pass too.
        QVERIFY(written.size() < 60);
        for (const QString &f : written)
            QCOMPARE(read(out.filePath(f)), big);

        QTemporaryDir closed;
        // 取消 follows 开始 without a pause, so the dialog is closed while the worker may still be
        // writing.
        prompt.dialog([](QDialog *d) {
            button(d, "RzRFBt_ExportDirStr")->click();
            button(d, "RzBt_Star")->click();
            button(d, "RzBt_Cancel")->click();
            return d->result();
        });
        prompt.file(closed.path());
        OpenExportAttachmentsDialog({10});
        // The folder is read straight after the call returns, with no wait. A worker still running
        // could leave a ".part" file or a short one here.
        for (const QString &f : entries(closed.path())) {
            QVERIFY2(!f.endsWith(QLatin1String(".part")), qPrintable(f));
            QCOMPARE(read(closed.filePath(f)), big);
        }
        QVERIFY(prompt.texts().isEmpty());
    }
};

QTEST_MAIN(TestAttachmentExport)
#include "tst_attachmentexport.moc"
