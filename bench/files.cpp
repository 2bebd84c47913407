// Adds one large attached file and opens it again, as the attachment list does, and reports how
// long each step took and the longest time the window's event loop was held up meanwhile. Run it
// under /usr/bin/time -v for the peak memory ("Maximum resident set size").
//   bench_files --sqlite FILE | --pg CONNINFO [--mb 100] [--table standards]
// With --table standards the file goes to a standard's attachments and is checked out, saved over
// (a new content of the same size) and written back by the timer's step, then the page closes.
// With --export: stores N files (1,000; 100 MB in all) of standards of one category and times the
// attachment export of that category into a folder, the event loop's longest gap, the peak memory.
//   bench_files --export --sqlite FILE | --pg CONNINFO [--files 1000] [--mb 100]
// With --documents it times the document store's lists instead, on a database seeded with
// bench/seed --documents 100000: its window opened, the 10,000 files of catalogue 11 listed,
// 查询 over all files (a tenth of them match 计划; the empty text lists all; a text nobody has).
#include "BenchDb.h"
#include "common/CategoryPane.h"
#include "common/FileManageTreeUtils.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "documents/DocumentList.h"
#include "documents/Sys_FileManage_Frm.h"
#include "data/Sql.h"
#include "common/Add_BiaoZhunFile_Frm.h"
#include "common/AttachmentExport.h"
#include "equipment/AttachedFiles.h"
#include "core/AppDirs.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <limits>

namespace {
// Runs step while a 10 ms timer ticks on the UI thread; returns {step ms, longest gap ms}.
std::pair<qint64, qint64> timed(const std::function<void()> &step)
{
    QElapsedTimer sinceTick, total;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTick.restart());
    });
    sinceTick.start();
    total.start();
    tick.start();
    step();
    longest = qMax(longest, sinceTick.elapsed());
    return {total.elapsed(), longest};
}

// The process's peak resident memory so far, in MB (Linux); the same figure as /usr/bin/time -v.
qint64 peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// Runs a step of the window and lets the list lay itself out and paint, as the user sees it;
// the first run and the best of runs, in ms.
std::pair<qint64, qint64> listed(QListView *view, int runs, const std::function<void()> &step)
{
    qint64 first = -1, best = std::numeric_limits<qint64>::max();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        step();
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        const qint64 ms = t.elapsed();
        if (first < 0)
            first = ms;
        best = std::min(best, ms);
    }
    return {first, best};
}

int documentLists(int runs)
{
    QMdiArea area;
    SetMdiArea(&area);
    area.resize(1280, 900);
    area.show();
    QElapsedTimer t;
    t.start();
    DocumentWindows::openDocumentStore();
    QCoreApplication::processEvents();
    if (area.subWindowList().isEmpty())
        throw std::runtime_error("the document store did not open");
    auto *w = qobject_cast<TSys_FileManage_Form *>(area.subWindowList().first()->widget());
    QListView *view = w->fileList();
    view->viewport()->repaint();
    const qint64 opened = t.elapsed();
    bool ok = opened < 1000;
    bench::out(QStringLiteral("open the window: %1 ms, %2 files listed (limit 1000)").arg(opened).arg(view->model()->rowCount()));
    QTreeWidget *tree = w->catalogPane()->tree();
    const auto report = [&](const QString &what, const std::pair<qint64, qint64> &ms) {
        const bool met = ms.first < 1000 && ms.second < 1000;
        ok = ok && met;
        bench::out(QStringLiteral("%1: %2 files, first %3 ms, best %4 ms (limit 1000) %5")
                       .arg(what, -34).arg(view->model()->rowCount(), 7).arg(ms.first, 5).arg(ms.second, 5).arg(met ? "ok" : "MISSED"));
    };
    report(QStringLiteral("catalogue 11"), listed(view, runs, [&] {
               TTreeUtils::SelectNodeById(tree, 12);
               TTreeUtils::SelectNodeById(tree, 11);
           }));
    report(QStringLiteral("查询 计划 over all"), listed(view, runs, [&] { w->FindDocumentFiles(QStringLiteral("计划")); }));
    report(QStringLiteral("查询 (empty text: all)"), listed(view, runs, [&] { w->FindDocumentFiles(QString()); }));
    report(QStringLiteral("查询 a text no file has"), listed(view, runs, [&] { w->FindDocumentFiles(QStringLiteral("无此文件")); }));
    report(QStringLiteral("root, 文件管理 (catalogue 0)"), listed(view, runs, [&] {
               TTreeUtils::SelectNodeById(tree, 0);
               w->ShowManagePage();
           }));
    area.closeAllSubWindows();
    SetMdiArea(nullptr);
    return ok ? 0 : 1;
}

// Writes mb megabytes of seeded random bytes to path, a megabyte at a time; returns their hash.
QByteArray writeRandom(const QString &path, int mb, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the source file");
    QRandomGenerator gen(seed);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < mb; ++i) {
        gen.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
        hash.addData(piece);
        if (f.write(piece) != piece.size())
            throw std::runtime_error("cannot write the source file");
    }
    return hash.result();
}

QByteArray storedHash(const FileTable &t, int id)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    BlobIo::readBlob(t.table, t.content, t.key, id, [&](const char *d, qint64 n) { hash.addData(QByteArrayView(d, n)); },
                     {}, Db::main());
    return hash.result();
}

// The standards' attachments page: add, check out, a save over the copy written back by the
// timer's step, closing (last write-back, release).
int benchStandards(const QString &source, const QByteArray &digest, int mb)
{
    const FileTable t = StandardFiles::table();
    QWidget host;
    FilesPage page(StandardFiles::pageSpec(), &host);
    page.setOwner(1);
    const qint64 before = peakMb();
    int id = 0;
    const auto store = timed([&] { id = FileTransfer::store(t, 1, source, QStringLiteral("large"), &host); });
    const qint64 afterStore = peakMb();
    CheckOutStore::Copy copy;
    const auto open = timed([&] {
        const QString folder = CheckOutStore::freshFolder(FileStore::tempFolder());
        FileTransfer::run(QStringLiteral("open"), [&](QSqlDatabase db, const FileStore::Progress &progress) {
            CheckOutStore::releaseAll(t, {}, CurrentZhangHao(), db);
            copy = CheckOutStore::checkOut(t, {}, id, folder, CurrentZhangHao(), progress, db);
        }, &host);
    });
    const qint64 afterOpen = peakMb();
    page.checkOuts()->remember(copy);
    QFile back(copy.path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool openedSame = back.open(QIODevice::ReadOnly) && hash.addData(&back) && hash.result() == digest;
    back.close();

    // The user saves a changed file of the same size.
    const QByteArray saved = writeRandom(copy.path, mb, 11);
    {
        QFile f(copy.path);
        if (!f.open(QIODevice::ReadWrite)
            || !f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime))
            throw std::runtime_error("cannot date the copy");
    }
    const auto writeBack = timed([&] {
        page.writeBackTick();
        FileTransfer::waitForBackground(&host);
    });
    const qint64 afterWriteBack = peakMb();
    const bool storedSame = storedHash(t, id) == saved;
    const auto close = timed([&] { page.finishCheckOuts(); });
    const bool released = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM C_BiaoZhun_File WHERE ModifyPeople IS NOT NULL")).toInt() == 0;
    Sql::execute(QStringLiteral("DELETE FROM C_BiaoZhun_File WHERE FileID = :id"), {{QStringLiteral(":id"), id}});

    bench::out(QStringLiteral("C_BiaoZhun_File, %1 MB").arg(mb));
    bench::out(QStringLiteral("add        %1 ms, longest stall %2 ms").arg(store.first).arg(store.second));
    bench::out(QStringLiteral("check out  %1 ms, longest stall %2 ms").arg(open.first).arg(open.second));
    bench::out(QStringLiteral("write back %1 ms, longest stall %2 ms").arg(writeBack.first).arg(writeBack.second));
    bench::out(QStringLiteral("close      %1 ms, longest stall %2 ms").arg(close.first).arg(close.second));
    bench::out(QStringLiteral("peak memory so far: %1 MB before, %2 MB after adding, %3 MB after opening, %4 MB after writing back")
                   .arg(before).arg(afterStore).arg(afterOpen).arg(afterWriteBack));
    bench::out(QStringLiteral("opened identical: %1, written back identical: %2, released: %3")
                   .arg(openedSame ? "yes" : "NO", storedSame ? "yes" : "NO", released ? "yes" : "NO"));
    const bool stallsOk = store.second <= 100 && open.second <= 100 && writeBack.second <= 100 && close.second <= 100;
    return openedSame && storedSame && released && stallsOk ? 0 : 1;
}
}

int exportMain(const QStringList &args)
{
    bench::Target target;
    bool given = false;
    int mb = 100, files = 1000;
    for (int i = 1; i < args.size(); ++i) {
        if (bench::takeTarget(args, i, target, given))
            continue;
        if (args.at(i) == QLatin1String("--export"))
            continue;
        if (args.at(i) == QLatin1String("--mb") && i + 1 < args.size())
            mb = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--files") && i + 1 < args.size())
            files = args.at(++i).toInt();
        else
            throw std::invalid_argument("usage: bench_files --export --sqlite FILE | --pg CONNINFO [--files N] [--mb N]");
    }
    if (!given || mb <= 0 || files <= 0)
        throw std::invalid_argument("usage: bench_files --export --sqlite FILE | --pg CONNINFO [--files N] [--mb N]");
    QTemporaryDir base;
    AppDirs::setBase(base.path());
    Db::open(bench::spec(target));
    // The bench's own standards, in a category no seed uses.
    const int category = 900000;
    const int firstStandard = Sql::scalar(QStringLiteral("SELECT COALESCE(MAX(BiaoZhunID), 0) + 1 FROM D_BiaoZhunInfo")).toInt();
    int fileId = Sql::scalar(QStringLiteral("SELECT COALESCE(MAX(FileID), 0) + 1 FROM C_BiaoZhun_File")).toInt();
    const qint64 each = qint64(mb) * 1024 * 1024 / files;
    {
        Transaction t;
        QRandomGenerator gen(11);
        QByteArray bytes(int(each), Qt::Uninitialized);
        for (int i = 0; i < files; ++i) {
            const int standard = firstStandard + i / 10;
            if (i % 10 == 0)
                Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName) "
                                            "VALUES (:id, :c, :code, 'bench')"),
                             {{":id", standard}, {":c", category}, {":code", QStringLiteral("B %1").arg(standard)}});
            gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            Sql::execute(QStringLiteral("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileName, FileExt, FileContent) "
                                        "VALUES (:id, :s, :n, '.bin', :b)"),
                         {{":id", fileId++}, {":s", standard}, {":n", QStringLiteral("文件%1").arg(i % 900)}, {":b", bytes}});
        }
        t.commit();
    }
    const qint64 before = peakMb();
    QTemporaryDir out;
    AttachmentExport::Source src;
    src.files.table = QStringLiteral("C_BiaoZhun_File");
    src.files.nameWithExtension = false;
    src.ownerTable = QStringLiteral("D_BiaoZhunInfo");
    src.ownerKey = QStringLiteral("BiaoZhunID");
    src.ownerCategory = QStringLiteral("CatalogID");
    src.categories = {category};
    AttachmentExport::Outcome outcome;
    const auto [ms, gap] = timed([&] {
        AttachmentExport::Worker w;
        QEventLoop loop;
        QObject::connect(&w, &AttachmentExport::Worker::finished, &loop, [&](const AttachmentExport::Outcome &o) {
            outcome = o;
            loop.quit();
        });
        w.start(src, out.path());
        loop.exec();
    });
    bench::out(QStringLiteral("export: %1 of %2 files (%3 MB) in %4 ms, longest event-loop gap %5 ms, peak %6 MB (%7 MB before)%8")
                   .arg(outcome.written).arg(outcome.total).arg(mb).arg(ms).arg(gap).arg(peakMb()).arg(before)
                   .arg(outcome.error.isEmpty() ? QString() : QStringLiteral(", error: ") + outcome.error));
    {
        Transaction t;
        Sql::execute(QStringLiteral("DELETE FROM C_BiaoZhun_File WHERE CatalogID >= :s"), {{":s", firstStandard}});
        Sql::execute(QStringLiteral("DELETE FROM D_BiaoZhunInfo WHERE CatalogID = :c"), {{":c", category}});
        t.commit();
    }
    Db::close();
    return outcome.written == files && ms < 10000 && gap <= 100 ? 0 : 1;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--export"))) {
        try {
            return exportMain(app.arguments());
        } catch (const std::exception &e) {
            bench::err(QString::fromUtf8(e.what()));
            return 2;
        }
    }
    try {
        bench::Target target;
        bool given = false;
        int mb = 100;
        bool documents = false;
        int runs = 3;
        bool standards = false;
        const QStringList args = app.arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (bench::takeTarget(args, i, target, given))
                continue;
            if (args.at(i) == QLatin1String("--mb") && i + 1 < args.size())
                mb = args.at(++i).toInt();
            else if (args.at(i) == QLatin1String("--documents"))
                documents = true;
            else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
                runs = std::max(1, args.at(++i).toInt());
            else if (args.at(i) == QLatin1String("--table") && i + 1 < args.size() && args.at(i + 1) == QLatin1String("standards"))
                standards = (++i, true);
            else
                throw std::invalid_argument("usage: bench_files --sqlite FILE | --pg CONNINFO [--mb N] [--table standards | --documents [--runs N]]");
        }
        if (!given || mb <= 0)
            throw std::invalid_argument("usage: bench_files --sqlite FILE | --pg CONNINFO [--mb N] [--table standards | --documents [--runs N]]");

        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target));
        SetCurrentZhangHao(QStringLiteral("bench"));
        if (documents) {
            const int rc = documentLists(runs);
            Db::close();
            return rc;
        }

        // Written and compared by the megabyte, so the process's peak memory is the code's own.
        const QString source = base.path() + QStringLiteral("/large.bin");
        const QByteArray digest = writeRandom(source, mb, 7);
        if (standards) {
            const int rc = benchStandards(source, digest, mb);
            Db::close();
            return rc;
        }

        const qint64 before = peakMb();
        int id = 0;
        const auto store = timed([&] { id = AttachedFiles::store(0, InstrumentFileType, source, QStringLiteral("large.bin")); });
        const qint64 afterStore = peakMb();
        QString path;
        const auto open = timed([&] { path = AttachedFiles::writeToTemp(id); });
        const qint64 afterOpen = peakMb();
        QFile back(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const bool same = back.open(QIODevice::ReadOnly) && hash.addData(&back) && hash.result() == digest;
        Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileID = :id"), {{QStringLiteral(":id"), id}});

        bench::out(QStringLiteral("add  %1 MB: %2 ms, longest stall %3 ms").arg(mb).arg(store.first).arg(store.second));
        bench::out(QStringLiteral("open %1 MB: %2 ms, longest stall %3 ms").arg(mb).arg(open.first).arg(open.second));
        bench::out(QStringLiteral("peak memory so far: %1 MB before, %2 MB after adding, %3 MB after opening")
                       .arg(before).arg(afterStore).arg(afterOpen));
        bench::out(QStringLiteral("identical: %1").arg(same ? "yes" : "NO"));
        Db::close();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        bench::err(QString::fromUtf8(e.what()));
        return 2;
    }
}
