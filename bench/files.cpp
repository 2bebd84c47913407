// Adds one large attached file and opens it again, as the attachment list does, and reports how
// long each step took and the longest time the window's event loop was held up meanwhile. Run it
// under /usr/bin/time -v for the peak memory ("Maximum resident set size").
//   bench_files --sqlite FILE | --pg CONNINFO [--mb 100]
#include "BenchDb.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include "core/AppDirs.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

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
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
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
        QByteArray digest;
        {
            QFile f(source);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the source file");
            QRandomGenerator gen(7);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            QByteArray piece(1024 * 1024, Qt::Uninitialized);
            for (int i = 0; i < mb; ++i) {
                gen.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
                hash.addData(piece);
                if (f.write(piece) != piece.size())
                    throw std::runtime_error("cannot write the source file");
            }
            digest = hash.result();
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
