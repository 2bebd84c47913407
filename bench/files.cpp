// Adds one large attached file and opens it again, as the attachment list does, and reports how
// long each step took and the longest time the window's event loop was held up meanwhile. Run it
// under /usr/bin/time -v for the peak memory ("Maximum resident set size").
//   bench_files --sqlite FILE | --pg CONNINFO [--mb 100]
// With --export: stores N files (1,000; 100 MB in all) of standards of one category and times the
// attachment export of that category into a folder, the event loop's longest gap, the peak memory.
//   bench_files --export --sqlite FILE | --pg CONNINFO [--files 1000] [--mb 100]
#include "BenchDb.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include "common/AttachmentExport.h"
#include "equipment/AttachedFiles.h"
#include "core/AppDirs.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {
// Runs step while a 10 ms timer ticks on the UI thread; returns {step ms, longest gap ms}.
std::pair<qint64, qint64> timed(const std::function<void()> &step)
{
    // Each tick records the time since the one before, so a free event loop gives about 10 ms, and
    // a step that blocks for 300 ms shows up as a gap of roughly that length.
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
    // Counts the stretch after the last tick. A step that never lets the event loop run gets no
    // tick at all, and its whole duration becomes the gap.
    longest = qMax(longest, sinceTick.elapsed());
    return {total.elapsed(), longest};
}

// The process's peak resident memory so far, in MB (Linux); the same figure as /usr/bin/time -v.
qint64 peakMb()
{
    // The VmHWM line is in kilobytes: "204800 kB" gives 200. The value is a high-water mark, so
    // readings taken later in the process show a rise only when a step goes beyond every earlier
    // peak. Gives -1 where the file or the line is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}
}

// Stores its own standards and files, exports them by category, deletes them again and judges the
// result. Errors are thrown, and main turns them into exit code 2.
int exportMain(const QStringList &args)
{
    bench::Target target;
    bool given = false;
    int mb = 100, files = 1000;
    for (int i = 1; i < args.size(); ++i) {
        if (bench::takeTarget(args, i, target, given))
            continue;
        // main has already acted on this option; it is skipped here so that it does not end in the
        // usage error.
        if (args.at(i) == QLatin1String("--export"))
            continue;
        if (args.at(i) == QLatin1String("--mb") && i + 1 < args.size())
            mb = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--files") && i + 1 < args.size())
            files = args.at(++i).toInt();
        else
            throw std::invalid_argument("usage: bench_files --export --sqlite FILE | --pg CONNINFO [--files N] [--mb N]");
    }
    // Text that is no number was read as 0 and is refused here, which also keeps the division by
    // files below from dividing by zero.
    if (!given || mb <= 0 || files <= 0)
        throw std::invalid_argument("usage: bench_files --export --sqlite FILE | --pg CONNINFO [--files N] [--mb N]");
    QTemporaryDir base;
    // Set before the database and the export are used, so that what the program keeps under its
    // base folder goes to a temporary one.
    AppDirs::setBase(base.path());
    Db::open(bench::spec(target));
    // The bench's own standards, in a category no seed uses.
    const int category = 900000;
    // One above the highest number in use, or 1 in an empty table. All standards added below are
    // numbered from here up, which the cleanup relies on.
    const int firstStandard = Sql::scalar(QStringLiteral("SELECT COALESCE(MAX(BiaoZhunID), 0) + 1 FROM D_BiaoZhunInfo")).toInt();
    int fileId = Sql::scalar(QStringLiteral("SELECT COALESCE(MAX(FileID), 0) + 1 FROM C_BiaoZhun_File")).toInt();
    // 100 MB over 1000 files is 104857 bytes each, rounded down. The product is formed in 64 bits,
    // as 2048 MB would already overflow an int.
    const qint64 each = qint64(mb) * 1024 * 1024 / files;
    {
        Transaction t;
        // A fixed seed, so the files get the same contents on each start.
        QRandomGenerator gen(11);
        QByteArray bytes(int(each), Qt::Uninitialized);
        for (int i = 0; i < files; ++i) {
            // Ten files share a standard, so 1000 files make 100 standards. The standard's row is
            // inserted with the first of its ten, before any file refers to it.
            const int standard = firstStandard + i / 10;
            if (i % 10 == 0)
                Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName) "
                                            "VALUES (:id, :c, :code, 'bench')"),
                             {{":id", standard}, {":c", category}, {":code", QStringLiteral("B %1").arg(standard)}});
            // fillRange counts 32-bit words, hence the division by 4. The one buffer is filled
            // anew for each file.
            gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            // In this table CatalogID holds the number of the owning standard, while in
            // D_BiaoZhunInfo it holds the category. Names start again after 900, so file 900 is
            // called 文件0 like the first.
            Sql::execute(QStringLiteral("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileName, FileExt, FileContent) "
                                        "VALUES (:id, :s, :n, '.bin', :b)"),
                         {{":id", fileId++}, {":s", standard}, {":n", QStringLiteral("文件%1").arg(i % 900)}, {":b", bytes}});
        }
        t.commit();
    }
    // Read after seeding, so the report can set the export's peak beside what storing the files
    // had already needed.
    const qint64 before = peakMb();
    QTemporaryDir out;
    // Describes how files lead to the category: a file belongs to a standard, and the standard's
    // CatalogID is matched with the category. FileName was stored without its extension, which is
    // in FileExt, hence the false.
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
        // Connected before start, so that the signal cannot be missed. With the loop as context,
        // the lambda runs in the loop's thread, where outcome can be written without a lock.
        QObject::connect(&w, &AttachmentExport::Worker::finished, &loop, [&](const AttachmentExport::Outcome &o) {
            outcome = o;
            loop.quit();
        });
        w.start(src, out.path());
        // Keeps the event loop turning until finished arrives, which lets the 10 ms timer measure
        // the gaps while the worker is busy.
        loop.exec();
    });
    // The error text is filled in last, so a percent sign in it is not taken for a later
    // placeholder.
    bench::out(QStringLiteral("export: %1 of %2 files (%3 MB) in %4 ms, longest event-loop gap %5 ms, peak %6 MB (%7 MB before)%8")
                   .arg(outcome.written).arg(outcome.total).arg(mb).arg(ms).arg(gap).arg(peakMb()).arg(before)
                   .arg(outcome.error.isEmpty() ? QString() : QStringLiteral(", error: ") + outcome.error));
    {
        // The files go first, found by their standards' numbers because their table has no
        // category column; then the standards go by category. One transaction covers both.
        Transaction t;
        Sql::execute(QStringLiteral("DELETE FROM C_BiaoZhun_File WHERE CatalogID >= :s"), {{":s", firstStandard}});
        Sql::execute(QStringLiteral("DELETE FROM D_BiaoZhunInfo WHERE CatalogID = :c"), {{":c", category}});
        t.commit();
    }
    Db::close();
    // Success needs all files written, less than 10 seconds and no gap above 100 ms; 999 of 1000
    // files gives 1. The limits stay the same whatever --files and --mb say.
    return outcome.written == files && ms < 10000 && gap <= 100 ? 0 : 1;
}

// Without --export it stores one large file, opens it again and compares the contents. Returns 0
// when they match, 1 when they differ and 2 on an error.
int main(int argc, char **argv)
{
    // Keeps a platform given in the environment and otherwise runs without a display; it has to be
    // set before QApplication is constructed.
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
        const QStringList args = app.arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (bench::takeTarget(args, i, target, given))
                continue;
            if (args.at(i) == QLatin1String("--mb") && i + 1 < args.size())
                mb = args.at(++i).toInt();
            else
                throw std::invalid_argument("usage: bench_files --sqlite FILE | --pg CONNINFO [--mb N]");
        }
        if (!given || mb <= 0)
            throw std::invalid_argument("usage: bench_files --sqlite FILE | --pg CONNINFO [--mb N]");

        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target));
        SetCurrentZhangHao(QStringLiteral("bench"));

        // Written and compared by the megabyte, so the process's peak memory is the code's own.
        const QString source = base.path() + QStringLiteral("/large.bin");
        // The digest is built while the file is written, so the original need not be read again
        // for the comparison.
        QByteArray digest;
        {
            // The inner block closes the file, and so flushes it, before it is stored below.
            QFile f(source);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the source file");
            QRandomGenerator gen(7);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            QByteArray piece(1024 * 1024, Qt::Uninitialized);
            for (int i = 0; i < mb; ++i) {
                gen.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
                hash.addData(piece);
                // A short write, as on a full disk, counts as a failure; otherwise the digest
                // would cover bytes the file lacks.
                if (f.write(piece) != piece.size())
                    throw std::runtime_error("cannot write the source file");
            }
            digest = hash.result();
        }

        const qint64 before = peakMb();
        int id = 0;
        // The id returned here is what the opening step and the final DELETE work with.
        const auto store = timed([&] { id = AttachedFiles::store(0, InstrumentFileType, source, QStringLiteral("large.bin")); });
        const qint64 afterStore = peakMb();
        QString path;
        const auto open = timed([&] { path = AttachedFiles::writeToTemp(id); });
        const qint64 afterOpen = peakMb();
        QFile back(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The order matters: the digest is ready only after the whole file was read. A file that
        // cannot be opened or read counts as different. This is done after the timed steps and the
        // last memory reading, so it adds to neither.
        const bool same = back.open(QIODevice::ReadOnly) && hash.addData(&back) && hash.result() == digest;
        // The row is removed whether or not the contents matched, so a failed comparison does not
        // leave the large file in the database.
        Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileID = :id"), {{QStringLiteral(":id"), id}});

        bench::out(QStringLiteral("add  %1 MB: %2 ms, longest stall %3 ms").arg(mb).arg(store.first).arg(store.second));
        bench::out(QStringLiteral("open %1 MB: %2 ms, longest stall %3 ms").arg(mb).arg(open.first).arg(open.second));
        // The three figures can only stay level or grow. If adding takes the peak from 60 to 90 MB
        // and opening needs less, the last one stays at 90.
        bench::out(QStringLiteral("peak memory so far: %1 MB before, %2 MB after adding, %3 MB after opening")
                       .arg(before).arg(afterStore).arg(afterOpen));
        bench::out(QStringLiteral("identical: %1").arg(same ? "yes" : "NO"));
        Db::close();
        // Only the comparison decides the exit code; the times and stalls are just reported.
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        bench::err(QString::fromUtf8(e.what()));
        return 2;
    }
}
