// Adds one large attached file and opens it again, as the attachment list does, and reports how
// long each step took and the longest time the window's event loop was held up meanwhile.
//   bench_files --sqlite FILE | --pg CONNINFO [--mb 100]
#include "BenchDb.h"
#include "common/Sys_Privilege.h"
#include "data/Sql.h"
#include "equipment/AttachedFiles.h"
#include "core/AppDirs.h"
#include <QApplication>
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

        const QString source = base.path() + QStringLiteral("/large.bin");
        QByteArray content(qsizetype(mb) * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
        {
            QFile f(source);
            if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
                throw std::runtime_error("cannot write the source file");
        }

        int id = 0;
        const auto store = timed([&] { id = StoreAttachment(0, InstrumentFileType, source, QStringLiteral("large.bin")); });
        QString path;
        const auto open = timed([&] { path = WriteAttachmentToTemp(id); });
        QFile back(path);
        const bool same = back.open(QIODevice::ReadOnly) && back.readAll() == content;
        Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileID = :id"), {{QStringLiteral(":id"), id}});

        bench::out(QStringLiteral("add  %1 MB: %2 ms, longest stall %3 ms").arg(mb).arg(store.first).arg(store.second));
        bench::out(QStringLiteral("open %1 MB: %2 ms, longest stall %3 ms").arg(mb).arg(open.first).arg(open.second));
        bench::out(QStringLiteral("identical: %1").arg(same ? "yes" : "NO"));
        Db::close();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        bench::err(QString::fromUtf8(e.what()));
        return 2;
    }
}
