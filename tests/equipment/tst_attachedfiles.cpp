/*
 * Exercises attachments from database row to file on disk: rows are inserted directly or stored
 * from a source file, opened through the list window or by key, and the written copy is compared
 * with the original bytes. A ScriptedPrompt stands between the code and the user; it supplies the
 * answers and records the messages shown and the paths opened. Answers and dialog handlers are
 * queued before the call that needs them, because that call does not return until the dialog is
 * done. Most tests run once per database backend through a matching _data function. The current
 * account is shared by the tests, so a test that changes it has to put it back.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/Add_BiaoZhunFile_Frm.h"
#include "common/FilesPage.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Writes the row with plain SQL instead of AttachmentStore::store, so a test picks the key itself
// and the name reaches the table exactly as given. Only the extension comes from the store's own
// helper, which keeps FileExt in the form the program expects.
void insertFile(int id, int catalogId, int fileType, const QString &name, const QByteArray &content)
{
    Sql::execute(S("INSERT INTO JianDingRiQi_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent, Operator) "
                   "VALUES (:id, :c, :t, :n, :e, :b, 'Admin')"),
                 {{S(":id"), id}, {S(":c"), catalogId}, {S(":t"), fileType}, {S(":n"), name},
                  {S(":e"), AttachmentStore::extension(name)}, {S(":b"), content}});
}

// Lists the keys of the whole table, whatever record or file type they belong to. The sort makes
// the result comparable with a literal list, so one comparison shows both what was deleted and
// what was spared.
QList<int> fileIds()
{
    QList<int> ids;
    Sql q;
    q.exec(S("SELECT FileID FROM JianDingRiQi_File ORDER BY FileID"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Callers therefore
// compare with content that is not empty, so a missing file fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the open succeeds and the write takes the full length. The file is closed when f
// leaves scope, so code that runs afterwards finds the content on disk.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// One execute bit is enough, be it for owner, group, others or the current user; the mask is
// non-zero as soon as one of the four is set.
bool executable(const QString &path)
{
    return QFile::permissions(path) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                       | QFileDevice::ExeUser);
}


// Crosses the cases with both backends and puts the backend into the row's tag. Eight cases give
// sixteen rows, from "sqlite parent dirs" to "postgres long name", so a failure names its
// database.
void addBackendRows(const QList<QPair<QByteArray, QString>> &cases)
{
    // Columns have to be declared before the first row, and each row streams its values in this
    // same order: backend, then name.
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("name");
    for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
        for (const auto &c : cases)
            QTest::newRow((QByteArray(b == TestDb::Sqlite ? "sqlite " : "postgres ") + c.first).constData()) << b << c.second;
}
}

// Qt Test runs the private slots in the order they are declared and calls X_data before X to build
// its rows. A test without its data function would have no columns to fetch.
class TestAttachedFiles : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. Rows written by the program are later expected to carry this
    // account as Operator or ModifyPeople.
    void initTestCase() { SetCurrentZhangHao(S("Admin")); }

    // A stored name from the database, opened with 查看 in the list, never leaves temp/ nor lands
    // as anything but a bare file.
    void hostileNamesStayInTemp_data()
    {
        // The long name has 120 characters of three UTF-8 bytes each plus ".pdf", so 364 bytes:
        // short when counted in characters, but over the 255 bytes checked below.
        addBackendRows({{"parent dirs", S("../../x")},
                        {"sub folder", S("a/b")},
                        {"backslashes", S("..\\..\\evil.doc")},
                        {"absolute", S("/tmp/owned.txt")},
                        {"control chars", S("re\x01po\nrt\t.txt")},
                        {"dots only", S("..")},
                        {"empty", QString()},
                        {"long name", QString(120, QChar(0x6587)) + S(".pdf")}});
    }
    void hostileNamesStayInTemp()
    {
        QFETCH(QString, name);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        // The fixed prefix keeps the content non-empty even for the empty name, so the later
        // comparison cannot succeed on a file that was never written.
        const QByteArray content = "content of " + name.toUtf8();
        insertFile(1, 5, InstrumentFileType, name, content);

        // Stays at -1 if the handler never runs. The handler only collects values, since QCOMPARE
        // and QVERIFY leave a failing function with a plain return and do not fit in a lambda that
        // returns int.
        int entries = -1;
        prompt.dialog([&](QDialog *d) {
            auto *form = qobject_cast<TJiChu_JianDingRiQi_File_Form *>(d);
            entries = form->LV_ManageFile()->count();
            if (entries == 1) {
                form->LV_ManageFile()->setCurrentItem(form->LV_ManageFile()->item(0));
                button(d, "Bt_View")->click();
            }
            return int(QDialog::Accepted);
        });
        ShowAttachmentList(5, InstrumentFileType, S("仪器设备图片、附件"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
        QCOMPARE(entries, 1);
        // Call 0 is the list dialog and call 1 the opening of the file. A third call would mean an
        // extra message or question for the user.
        QCOMPARE(prompt.calls.size(), 2);
        QCOMPARE(prompt.calls[1].kind, S("openWith"));
        const QString path = prompt.calls[1].text;
        const QFileInfo fi(path);
        // The folder is compared as a whole path, so a name that climbed out of temp/view or added
        // a folder below it fails here, whatever the final component looks like.
        QCOMPARE(fi.absolutePath(), QDir(db.baseDir()).absoluteFilePath(S("temp/view")));
        QVERIFY(fi.isFile() && !fi.isSymLink());
        const QString bare = fi.fileName();
        QVERIFY(!bare.contains(QLatin1Char('/')) && !bare.contains(QLatin1Char('\\')) && bare != S(".."));
        // Checks the Unicode category and not a list of characters, so the tab, the newline and
        // \x01 in the "control chars" case are covered by the same test.
        for (const QChar c : bare)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(bare));
        // File name limits on common Linux file systems count bytes, not characters, hence the
        // conversion to UTF-8 before measuring.
        QVERIFY(bare.toUtf8().size() <= 255);
        QCOMPARE(readAll(path), content);
        QVERIFY(!executable(path));
        // From temp/view, the name "../../x" climbs two levels and would end up as x directly in
        // the base folder, so that is where a stray file is looked for.
        QCOMPARE(QDir(db.baseDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).contains(S("x")), false);
        // Folders are counted too: had "a/b" been taken as a path, a folder a would show up here.
        QCOMPARE(QDir(db.baseDir() + S("/temp/view")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        // The long name has to be cut to fit. The cut must spare the extension, as the desktop
        // commonly picks the program by it.
        if (name.endsWith(S(".pdf")))
            QVERIFY(bare.endsWith(S(".pdf")));
    }

    // Each opening empties temp/view/ first: it holds only the last opened file. Leftovers go, links
    // are removed without being followed, and the new file never writes through a link.
    void openingEmptiesTemp_data() { TestDb::addBackends(); }
    void openingEmptiesTemp()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        // Both rows share one file name, so the folder listing looks the same after either
        // opening; only the content tells whether the second file replaced the first.
        insertFile(1, 5, InstrumentFileType, S("报告.pdf"), "first");
        insertFile(2, 6, InstrumentFileType, S("报告.pdf"), "second");
        const QString temp = db.baseDir() + S("/temp/view");
        // Hidden and System are included so that dot files and broken links are listed as well;
        // without them a leftover of that sort would go unnoticed.
        auto entries = [&] {
            return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        };
        QVERIFY(OpenAttachment(1));
        QCOMPARE(entries(), QStringList({S("报告.pdf")}));
        QCOMPARE(readAll(prompt.lastText()), QByteArray("first"));

        // A nested folder with a file in it can only go if the emptying works recursively, because
        // a folder that is not empty cannot be removed by a plain rmdir.
        QVERIFY(QDir(temp).mkpath(S("sub/deeper")));
        QVERIFY(QFile::copy(prompt.lastText(), temp + S("/sub/deeper/left.txt")));
        QVERIFY(OpenAttachment(2));
        QCOMPARE(entries(), QStringList({S("报告.pdf")}));
        QCOMPARE(readAll(prompt.lastText()), QByteArray("second"));

        // A link planted under the name (to a file and to a folder outside) is removed, not followed.
        const QString outside = db.baseDir() + S("/outside.txt");
        QVERIFY(writeFile(outside, "keep"));
        QVERIFY(QDir(db.baseDir()).mkpath(S("outdir")));
        QVERIFY(writeFile(db.baseDir() + S("/outdir/inner.txt"), "keep"));
        // QFile::link does not replace an existing file, so the real copy has to go before a link
        // can take its name.
        QVERIFY(QFile::remove(temp + S("/报告.pdf")));
        QVERIFY(QFile::link(outside, temp + S("/报告.pdf")));
        QVERIFY(QFile::link(db.baseDir() + S("/outdir"), temp + S("/dirlink")));
        // The two links test different steps. Writing "first" through the file link would change
        // outside.txt, while emptying through the folder link would delete inner.txt; both must
        // still read "keep" afterwards.
        QVERIFY(OpenAttachment(1));
        QCOMPARE(entries(), QStringList({S("报告.pdf")}));
        QVERIFY(!QFileInfo(prompt.lastText()).isSymLink());
        QCOMPARE(readAll(prompt.lastText()), QByteArray("first"));
        QCOMPARE(readAll(outside), QByteArray("keep"));
        QCOMPARE(readAll(db.baseDir() + S("/outdir/inner.txt")), QByteArray("keep"));
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Opening an instrument's attachment empties temp/view/ only: a standard's file checked out
    // meanwhile keeps its copy, and a later save of it is still written back; the next check-out
    // deletes the earlier copy and leaves what was opened for viewing.
    void viewingSparesCheckOuts_data() { TestDb::addBackends(); }
    void viewingSparesCheckOuts()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        insertFile(1, 5, InstrumentFileType, S("报告.pdf"), "instrument");
        // Both standards belong to catalog 12, the owner set on the page below. Rows 0 and 1 of
        // the page's list are then used as files 1 and 2.
        for (const auto &[id, name] : {std::pair{1, "GB 1-2000"}, std::pair{2, "GB 2-2000"}})
            Sql::execute(S("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileType, FileName, FileExt, FileContent, Operator) "
                           "VALUES (:i, 12, 12, :n, '.txt', 'v1', 'Admin')"),
                         {{S(":i"), id}, {S(":n"), S(name)}});
        // The window is the page's parent and deletes it on leaving scope, so the page needs no
        // delete of its own.
        QWidget window;
        auto *page = new FilesPage(StandardFiles::pageSpec(), &window);
        page->setOwner(12);
        page->loadList();
        QVERIFY(activate(&window));
        // Checks out the file in the given row and returns the path handed to the desktop. The
        // result of the opening is queued before each click, and the path is read right after it,
        // before another prompt can replace the last text.
        auto checkOut = [&](int row) {
            page->reportList()->setCurrentItem(page->reportList()->topLevelItem(row));
            prompt.openResult(true);
            click(page, "Bt_View");
            return prompt.lastText();
        };
        const QString copy = checkOut(0);
        QCOMPARE(readAll(copy), QByteArray("v1"));

        prompt.openResult(true);
        QVERIFY(OpenAttachment(1));
        const QString viewed = prompt.lastText();
        QCOMPARE(QFileInfo(viewed).absolutePath(), QDir(db.baseDir()).absoluteFilePath(S("temp/view")));
        QCOMPARE(readAll(copy), QByteArray("v1"));

        {
            // Plays the user's editor. "v1" and "v2" have the same length, so size alone would not
            // reveal the change; the modification time is pushed five seconds ahead to differ
            // clearly from that of the check-out, even where timestamps are coarse.
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("v2");
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        // Fires the timer's signal by name instead of waiting for its interval. The database is
        // read only after the background work has finished, otherwise the query could still see
        // "v1".
        QMetaObject::invokeMethod(page->checkOutTimer(), "timeout");
        FileTransfer::waitForBackground();
        QCOMPARE(Sql::scalar(S("SELECT FileContent FROM C_BiaoZhun_File WHERE FileID = 1")).toByteArray(), QByteArray("v2"));
        QCOMPARE(Sql::scalar(S("SELECT ModifyPeople FROM C_BiaoZhun_File WHERE FileID = 1")).toString(), S("Admin"));

        // Checking out the second file is what removes the first copy. The write-back had to be
        // checked before this point, while that copy was still on disk.
        const QString next = checkOut(1);
        QVERIFY(QFileInfo(next).isFile());
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(readAll(viewed), QByteArray("instrument"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
    }

    // The store without any window, as check-out and export use it: progress up to the size, a
    // stop part-way leaves no row, the name kept exactly, written into any folder, deleted.
    void storeWithoutWindow_data() { TestDb::addBackends(); }
    void storeWithoutWindow()
    {
        TESSALY_OPEN_DB(db);
        const QString source = db.baseDir() + S("/source.bin");
        // The odd length, 3145735 bytes, makes the last piece of a chunked copy shorter than the
        // others. The random fill works in four-byte words and leaves the last three bytes as they
        // were; the same buffer is written and compared, so their value does not matter.
        QByteArray content(3 * 1024 * 1024 + 7, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
        QVERIFY(writeFile(source, content));
        const QString name = S("a\tb\\c\nd 报告.bin");

        qint64 seen = 0;
        // The callback cancels by throwing, and the exception has to pass through store unchanged.
        // It lets reports below 2 MiB through, so the stop comes after part of the content has
        // been read.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, AttachmentStore::store(4, InstrumentFileType, source, name,
                                                                     [&](qint64 done, qint64) {
                                                                         seen = done;
                                                                         if (done >= 2 * 1024 * 1024)
                                                                             throw SilentAbort();
                                                                     }));
        QVERIFY(seen >= 2 * 1024 * 1024);
        QCOMPARE(fileIds(), QList<int>());

        QList<std::pair<qint64, qint64>> steps;
        // The same call without the stop. Key 1 shows that the cancelled attempt did not use up a
        // key.
        const int id = AttachmentStore::store(4, InstrumentFileType, source, name,
                                              [&](qint64 done, qint64 total) { steps.append({done, total}); });
        QCOMPARE(id, 1);
        // At least four reports mean that progress arrives along the way and not just once at the
        // end; the last must say that the full size is done.
        QVERIFY(steps.size() >= 4);
        QCOMPARE(steps.last(), std::make_pair(qint64(content.size()), qint64(content.size())));
        // The name has no blanks at its ends, so trimming leaves it as it is: the tab, backslash
        // and newline inside must be in the database. Making the name fit for a file system is
        // left to the moment of writing.
        QCOMPARE(Sql::scalar(S("SELECT FileName FROM JianDingRiQi_File WHERE FileID = 1")).toString(), name.trimmed());
        QVERIFY(Sql::scalar(S("SELECT FileContent FROM JianDingRiQi_File WHERE FileID = 1")).toByteArray() == content);

        const QString out = db.baseDir() + S("/export");
        QVERIFY(QDir().mkpath(out));
        const QString written = AttachmentStore::writeToFolder(id, out);
        QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(out).absoluteFilePath());
        QVERIFY(readAll(written) == content);
        QVERIFY(!executable(written));
        // An unknown key gives an empty path, not an exception, so a caller has to check the
        // result.
        QCOMPARE(AttachmentStore::writeToFolder(99, out), QString());
        // The result tells whether a row was deleted: true the first time, false once the key is
        // gone.
        QVERIFY(AttachmentStore::remove(id));
        QVERIFY(!AttachmentStore::remove(id));
        QCOMPARE(fileIds(), QList<int>());
    }

    // temp/ or temp/view/ a link to a folder elsewhere: the file is not written there, nor anywhere.
    void tempFolderAsLinkRefused_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("link");
        // Two backends times two link positions give four rows. The position matters because a
        // check of temp/view alone would miss a link one level higher.
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const char *k = b == TestDb::Sqlite ? "sqlite" : "postgres";
            QTest::addRow("%s: temp", k) << b << S("temp");
            QTest::addRow("%s: view", k) << b << S("temp/view");
        }
    }
    void tempFolderAsLinkRefused()
    {
        QFETCH(QString, link);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        insertFile(1, 5, InstrumentFileType, S("报告.pdf"), "content");
        const QString outside = db.baseDir() + S("/elsewhere");
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(outside + S("/keep.txt"), "keep"));
        // Creates only the parent of the link. For "temp/view" that is temp; for "temp" it is the
        // base folder, which already exists, and mkpath accepts that.
        QVERIFY(QDir().mkpath(QFileInfo(db.baseDir() + S("/") + link).absolutePath()));
        QVERIFY(QFile::link(outside, db.baseDir() + S("/") + link));
        QVERIFY(!OpenAttachment(1));
        // One comparison covers both dangers: keep.txt would be missing had the target been
        // emptied, and a second entry would appear had the attachment been written there.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({S("keep.txt")}));
        QCOMPARE(readAll(outside + S("/keep.txt")), QByteArray("keep"));
        // The link itself must survive as well: the opening is refused, not repaired by replacing
        // the link with a folder.
        QVERIFY(QFileInfo(db.baseDir() + S("/") + link).isSymLink());
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY2(prompt.texts().first().startsWith(S("临时文件夹是一个符号链接")), qPrintable(prompt.texts().first()));
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
    }

    // No room for the file in temp/: the user reads the write error, and no piece of the file is
    // left behind. The process's file size limit stands in for a full disk.
    void fullDiskShowsWriteError_data() { TestDb::addBackends(); }
    void fullDiskShowsWriteError()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        QByteArray content(3 * 1024 * 1024, 'a');
        insertFile(1, 5, InstrumentFileType, S("图纸.pdf"), content);
        QVERIFY(OpenAttachment(1));   // temp/ exists, the log has its file
        // Drops the records of the successful opening, so the texts counted below belong to the
        // failing one alone.
        prompt.calls.clear();
        bool opened = true;
        {
            // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets
            // the write fail with EFBIG, which the program can report like another write error.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit old {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit small = old;
            // Only the soft limit is lowered, since a process without privileges can raise that
            // again up to the hard limit. At 256 KiB the 3 MiB file fails part-way, after some of
            // it could already be on disk.
            small.rlim_cur = 256 * 1024;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            // The result is kept and checked only after the limit and the handler are restored. A
            // failing check returns at once and would leave the small limit in force for the tests
            // that follow.
            opened = OpenAttachment(1);
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
        QVERIFY(!opened);
        QCOMPARE(prompt.texts().size(), 1);
        const QString shown = prompt.texts().first();
        QVERIFY2(shown.startsWith(S("无法写入文件：")) && shown.contains(S("图纸.pdf")), qPrintable(shown));
        QVERIFY2(shown.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(shown));
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
        // Empty means two things here: the copy from the first opening was cleared, and the part
        // written before the error was removed.
        QCOMPARE(QDir(db.baseDir() + S("/temp/view")).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    // A calibration takes only its own FileType-1 files; the instrument helper takes its own files
    // and those of its calibrations; both work inside the caller's transaction.
    void deleteHelpers_data() { TestDb::addBackends(); }
    void deleteHelpers()
    {
        TESSALY_OPEN_DB(db);
        // Calibration 6 belongs to instrument 5 and calibration 7 to instrument 9. The numbers
        // overlap on purpose with those of the files below, where CatalogID means a calibration or
        // an instrument depending on FileType.
        for (const auto &[bianHao, sbbh] : {std::pair{6, 5}, std::pair{7, 9}})
            Sql::execute(S("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi) VALUES (:b, :s, :d)"),
                         {{S(":b"), bianHao}, {S(":s"), sbbh}, {S(":d"), QDate(2024, 3, 1)}});
        insertFile(1, 6, CalibrationFileType, S("cal6.pdf"), "a");    // calibration 6 of instrument 5
        insertFile(2, 6, InstrumentFileType, S("inst6.jpg"), "b");    // instrument 6, same number
        insertFile(3, 5, InstrumentFileType, S("inst5.jpg"), "c");    // instrument 5
        insertFile(4, 7, CalibrationFileType, S("cal7.pdf"), "d");    // calibration 7 of instrument 9
        insertFile(5, 5, CalibrationFileType, S("cal5.pdf"), "e");    // calibration 5 (of no instrument here)

        {
            // No commit follows, so leaving the block rolls the delete back. A helper that
            // committed by itself would make file 1 stay away in the check after the block.
            Transaction t;
            QCOMPARE(AttachmentStore::deleteCalibrationFiles(6), 1);
            QCOMPARE(fileIds(), QList<int>({2, 3, 4, 5}));
        }   // rolled back with the caller's transaction
        QCOMPARE(fileIds(), QList<int>({1, 2, 3, 4, 5}));

        {
            Transaction t;
            QCOMPARE(AttachmentStore::deleteCalibrationFiles(6), 1);
            t.commit();
        }
        QCOMPARE(fileIds(), QList<int>({2, 3, 4, 5}));

        insertFile(1, 6, CalibrationFileType, S("cal6.pdf"), "a");
        {
            Transaction t;
            // The two are file 3, the instrument's own, and file 1, from its calibration 6. File 2
            // has CatalogID 6 but is an instrument file, and file 5 has CatalogID 5 but is a
            // calibration file; matching by number alone would take both.
            QCOMPARE(AttachmentStore::deleteInstrumentFiles(5), 2);
            t.commit();
        }
        QCOMPARE(fileIds(), QList<int>({2, 4, 5}));
    }

    // The user's way: the list, 添加 with its dialog, 查看; a large file goes in and comes out
    // byte for byte, read and written in chunks on a connection of its own.
    void addAndOpenLargeFile_data() { TestDb::addBackends(); }
    void addAndOpenLargeFile()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        const QString source = db.baseDir() + S("/大文件 2024.BIN");
        QByteArray content(20 * 1024 * 1024 + 123, Qt::Uninitialized);
        QRandomGenerator gen(42);
        gen.fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
        {
            // The block closes the file before the add dialog reads it, so buffered bytes are on
            // disk by then.
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), qint64(content.size()));
        }

        QString openedPath;
        QStringList captions;
        int countBefore = -1, countAfter = -1;
        // The handlers are nested like the dialogs. The one for the add dialog is queued inside
        // the list's handler, before the click on Bt_Add, because that click returns only when the
        // add dialog has ended.
        prompt.dialog([&](QDialog *list) {
            auto *form = qobject_cast<TJiChu_JianDingRiQi_File_Form *>(list);
            captions << list->windowTitle();
            countBefore = form->LV_ManageFile()->count();
            prompt.dialog([&](QDialog *add) {
                captions << add->windowTitle();
                auto *dlg = qobject_cast<TAdd_JianDingRiQiFile_Form *>(add);
                // Answers the message that the click on OK brings up while no file is chosen. The
                // dialog must stay usable after it, since the same one goes on to choose the file.
                prompt.button(QMessageBox::Ok);
                dlg->Bt_Ok()->click();   // nothing chosen yet
                prompt.file(source);
                dlg->Choose_FilePath()->click();
                captions << dlg->Ed_FileName()->text();
                dlg->Bt_Ok()->click();
                // Passes on the result the dialog set itself, so the list reacts to the form's own
                // OK and not to a value made up by the test.
                return dlg->result();
            });
            button(list, "Bt_Add")->click();
            countAfter = form->LV_ManageFile()->count();
            if (QListWidgetItem *item = form->LV_ManageFile()->item(0)) {
                captions << item->text();
                form->LV_ManageFile()->setCurrentItem(item);
                button(list, "Bt_View")->click();
                openedPath = prompt.lastText();
            }
            return int(QDialog::Accepted);
        });
        ShowAttachmentList(8, InstrumentFileType, S("仪器设备图片、附件"));

        QCOMPARE(countBefore, 0);
        QCOMPARE(countAfter, 1);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
        // The order follows the handlers: title of the list, title of the add dialog, the name
        // field filled in by choosing the file, and the text of the new entry.
        QCOMPARE(captions, QStringList({S("仪器设备图片、附件"), S("\"添加\"附件"), S("大文件 2024.BIN"), S("大文件 2024.BIN")}));
        QCOMPARE(prompt.texts(), QStringList({S("请选择文件！")}));
        Sql q;
        q.exec(S("SELECT FileID, CatalogID, FileType, FileName, FileExt, Operator, AddTime, FileContent FROM JianDingRiQi_File"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 8);
        QCOMPARE(q.value(2).toInt(), 2);
        QCOMPARE(q.value(3).toString(), S("大文件 2024.BIN"));
        // The extension is stored in lower case while FileName keeps ".BIN" as the user's file had
        // it.
        QCOMPARE(q.value(4).toString(), S(".bin"));
        QCOMPARE(q.value(5).toString(), S("Admin"));
        QVERIFY(qAbs(sqlDateTime(q.value(6)).secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(q.value(7).toByteArray() == content);

        QCOMPARE(QFileInfo(openedPath).fileName(), S("大文件 2024.BIN"));
        QVERIFY(readAll(openedPath) == content);
        QVERIFY(!executable(openedPath));
    }

    // Kinds by extension, the next key after a delete, the delete question, a failed store.
    void listAddDelete_data() { TestDb::addBackends(); }
    void listAddDelete()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        const QString docx = db.baseDir() + S("/Report.DOCX");
        const QString gone = db.baseDir() + S("/gone.txt");
        for (const QString &p : {docx, gone}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        insertFile(1, 3, CalibrationFileType, S("old.pdf"), "p");
        insertFile(2, 4, CalibrationFileType, S("other.pdf"), "q");   // another record's file

        // The form is built directly and not shown through ShowAttachmentList, so its entries can
        // be examined between clicks without a handler around the whole test.
        TJiChu_JianDingRiQi_File_Form form(3, CalibrationFileType, S("检定记录附件"));
        form.loadList();
        QCOMPARE(form.LV_ManageFile()->count(), 1);
        QCOMPARE(TJiChu_JianDingRiQi_File_Form::entryKind(form.LV_ManageFile()->item(0)), 5);

        // Adds one file through the real dialog. The handler is queued first and runs during the
        // click on Bt_Add, so the list is up to date when the lambda returns.
        auto addThrough = [&](const QString &path, bool removeFirst) {
            prompt.dialog([&, path, removeFirst](QDialog *add) {
                auto *dlg = qobject_cast<TAdd_JianDingRiQiFile_Form *>(add);
                prompt.file(path);
                dlg->Choose_FilePath()->click();
                // The file vanishes between being chosen and being stored, which makes the read
                // fail at OK. The button queued here closes the error message.
                if (removeFirst) {
                    QFile::remove(path);
                    prompt.button(QMessageBox::Ok);
                }
                dlg->Bt_Ok()->click();
                return dlg->result();
            });
            form.button(S("Bt_Add"))->click();
        };
        addThrough(docx, false);
        QCOMPARE(form.LV_ManageFile()->count(), 2);
        QListWidgetItem *added = form.LV_ManageFile()->item(1);
        QCOMPARE(added->text(), S("Report.DOCX"));
        // The next key is 3 although record 3 had only file 1: keys are counted over the whole
        // table, and file 2 belongs to another record.
        QCOMPARE(TJiChu_JianDingRiQi_File_Form::entryFileId(added), 3);
        QCOMPARE(TJiChu_JianDingRiQi_File_Form::entryKind(added), 0);
        QCOMPARE(Sql::scalar(S("SELECT FileExt FROM JianDingRiQi_File WHERE FileID = 3")).toString(), S(".docx"));

        // A file that cannot be read: "保存出错！", nothing stored, no entry.
        addThrough(gone, true);
        QCOMPARE(prompt.texts().last(), S("保存出错！"));
        QCOMPARE(form.LV_ManageFile()->count(), 2);
        QCOMPARE(fileIds(), QList<int>({1, 2, 3}));

        // 删除 asks first; No keeps the file, Yes removes row and entry; the freed key is reused.
        form.LV_ManageFile()->setCurrentItem(added);
        prompt.button(QMessageBox::No);
        form.button(S("Bt_Delete"))->click();
        QCOMPARE(prompt.texts().last(), S("真的要删除：Report.DOCX 吗？"));
        QCOMPARE(fileIds(), QList<int>({1, 2, 3}));
        prompt.button(QMessageBox::Yes);
        form.button(S("Bt_Delete"))->click();
        QCOMPARE(fileIds(), QList<int>({1, 2}));
        QCOMPARE(form.LV_ManageFile()->count(), 1);
        // Key 3 is free again after the delete and is handed out once more, so a key remembered
        // from before a delete may later name a different file.
        addThrough(docx, false);
        QCOMPARE(fileIds(), QList<int>({1, 2, 3}));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
    }

    // Without the register's edit right the list only opens files: 添加 and 删除 are off and
    // do nothing when called.
    void viewOnlyWithoutEditRight_data() { TestDb::addBackends(); }
    void viewOnlyWithoutEditRight()
    {
        TESSALY_OPEN_DB(db);
        // Creates a second user; the privilege row below refers to it by the same number, 2.
        Sql::execute(S("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                       "VALUES (2, 'viewer', 'viewer', '', 0, :f)"),
                     {{S(":f"), false}});
        Sql::execute(S("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (2, 201)"));
        insertFile(1, 8, InstrumentFileType, S("a.txt"), "a");
        SetCurrentZhangHao(S("viewer"));
        // Restores the account even when a check fails and returns early; the tests that follow
        // would otherwise run as the viewer.
        const auto back = qScopeGuard([] { SetCurrentZhangHao(S("Admin")); });
        ScriptedPrompt prompt;
        // The starting values are the opposite of what is expected, so the check at the end fails
        // if the handler never runs.
        bool addOn = true, deleteOn = true, viewOn = false;
        prompt.dialog([&](QDialog *d) {
            auto *form = qobject_cast<TJiChu_JianDingRiQi_File_Form *>(d);
            addOn = form->button(S("Bt_Add"))->isEnabled();
            deleteOn = form->button(S("Bt_Delete"))->isEnabled();
            viewOn = form->button(S("Bt_View"))->isEnabled();
            form->LV_ManageFile()->setCurrentItem(form->LV_ManageFile()->item(0));
            // Direct calls go past the disabled buttons and show that the methods themselves
            // refuse. No add dialog or delete question is queued, so one that appeared would add
            // to the recorded calls.
            form->addFile();
            form->deleteFile();
            prompt.openResult(true);
            form->button(S("Bt_View"))->click();
            return int(QDialog::Rejected);
        });
        ShowAttachmentList(8, InstrumentFileType, S("仪器设备图片、附件"));
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('\n')));
        QVERIFY(!addOn && !deleteOn && viewOn);
        QCOMPARE(prompt.calls.size(), 2);   // the list, the opened file
        QCOMPARE(prompt.calls[1].kind, S("openWith"));
        QCOMPARE(fileIds(), QList<int>({1}));
    }

    // What the user is told when the desktop cannot open the file.
    void openFailureMessages_data()
    {
        // There is no backend column, so the test opens a plain TestDb. An empty message stands
        // for a failure that is not reported, as with the PDF.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rowExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("word") << S("a.DOC") << true << S("无法打开文件，可能是系统中未安装Word！");
        QTest::newRow("excel") << S("b.xlsx") << true << S("无法打开文件，可能是系统中未安装Excel！");
        QTest::newRow("unknown kind") << S("c.zip") << true << S("文件不存在，无法打开文件！");
        QTest::newRow("pdf: no message") << S("d.pdf") << true << QString();
        QTest::newRow("row gone") << S("e.pdf") << false << S("文件不存在，无法打开文件！");
    }
    void openFailureMessages()
    {
        QFETCH(QString, name);
        QFETCH(bool, rowExists);
        QFETCH(QString, message);
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        if (rowExists)
            insertFile(1, 1, InstrumentFileType, name, "z");
        // Makes the desktop refuse the file. When the row is gone the opening fails for lack of a
        // file, and the user reads the same text as for an unknown kind.
        prompt.openResult(false);
        QVERIFY(!OpenAttachment(1));
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
        if (!message.isEmpty())
            QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Critical);
    }
};

// Supplies main with the Qt application object the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestAttachedFiles)
#include "tst_attachedfiles.moc"
