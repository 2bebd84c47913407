// bench/reminders: times the login reminder chain on a large register: the four start-up checks
// in their order (stopping at the first kind with due rows), the reminder window and the list
// of its page; also the worst case, where only the last kind finds rows, and each kind's list
// through the fast due query beside the view alone.
#include "BenchDb.h"
#include "data/ConnectionConfig.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "reminders/Sys_WakenCheck_Frm.h"
#include "reminders/WakenChain.h"
#include "reminders/WakenRules.h"
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <limits>

using namespace bench;

namespace {

const int Runs = 3;
const double LimitMs = 1000;

template <typename F> double bestOf(F run)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < Runs; ++i)
        best = std::min(best, run());
    return best;
}

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The list of one kind as the window loads it (its columns), through the given form.
double listLoad(int kind, int days, Waken::Form form, int &rows)
{
    const Waken::KindInfo &k = Waken::kindInfo(kind);
    const QString cols = kind == Waken::FuJian
        ? QStringLiteral("SheBeiBianHao, SheBeiMingCheng, sName, XingHao, ChuChangBianHao, XiaCiJianDingRiQi, JianDingDanWei, LingYongBuMen, CunFanWeiZi, SBBH, CatalogID")
        : QStringLiteral("SheBeiBianHao, SheBeiMingCheng, XingHaoGuiGe, ChuChangBianHao, SheBeiZhuangTai, %1, JianDingDanWei, LingYongBuMen, CunFanWeiZi, BaoYangFangShi, BianHao, CatalogID").arg(k.dueColumn);
    QElapsedTimer t;
    t.start();
    const Waken::DueQuery q = Waken::WakenDueQuery(kind, days, QDate::currentDate(), form);
    DataSet ds;
    ds.setSql(q.select(cols));
    ds.setParams(q.params);
    ds.setOrderBy(k.orderBy);
    ds.open();
    rows = ds.recordCount();
    return ms(t);
}

void usage()
{
    err(QStringLiteral("usage: bench/reminders (--sqlite FILE | --pg CONNINFO)\n"
                       "  Times, best of %1 runs, the login reminder chain with its window, the worst case of the\n"
                       "  chain (every check runs, the last kind's list opens) and each kind's list through the fast\n"
                       "  due query and through the view alone. Exits 1 when a chain takes %2 ms or more.").arg(Runs).arg(LimitMs));
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    bool given = false;
    try {
        const QStringList args = app.arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (takeTarget(args, i, target, given))
                continue;
            if (args.at(i) == QLatin1String("-h") || args.at(i) == QLatin1String("--help")) {
                usage();
                return 0;
            }
            throw std::invalid_argument("unknown argument " + args.at(i).toStdString());
        }
        requireExistingTarget(target, given);
    } catch (const std::exception &e) {
        err(QStringLiteral("reminders: %1").arg(QString::fromUtf8(e.what())));
        usage();
        return 2;
    }

    bool over = false;
    try {
        // The windows run on the main connection.
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        const int days = Waken::ReadWakeDays();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, today %2, %3 instruments, %4 days ahead")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(QDate::currentDate().toString(Qt::ISODate)).arg(instruments).arg(days));

        out(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("list"), -22).arg(QStringLiteral("rows"), 7)
                .arg(QStringLiteral("fast ms"), 10).arg(QStringLiteral("view ms"), 10));
        const char *names[] = {"calibration", "interim check", "accessory", "maintenance"};
        for (int kind = 0; kind < Waken::KindCount; ++kind) {
            int fastRows = 0, viewRows = 0;
            const double fast = bestOf([&] { return listLoad(kind, days, Waken::Form::Fast, fastRows); });
            const double view = bestOf([&] { return listLoad(kind, days, Waken::Form::ViewOnly, viewRows); });
            if (fastRows != viewRows)
                err(QStringLiteral("reminders: %1: %2 rows fast, %3 through the view").arg(names[kind]).arg(fastRows).arg(viewRows));
            out(QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(names[kind]), -22).arg(fastRows, 7)
                    .arg(fast, 10, 'f', 1).arg(view, 10, 'f', 1));
        }

        int page = -1;
        const double chain = bestOf([&] {
            delete WakenCheckWindow();
            QElapsedTimer t;
            t.start();
            RunReminderChain();
            app.processEvents();
            const double e = ms(t);
            page = WakenCheckWindow() ? WakenCheckWindow()->activePage() : -1;
            return e;
        });
        const int listed = page >= 0 ? WakenCheckWindow()->dataSet(page)->recordCount() : 0;
        out(QStringLiteral("chain %1 ms: window on page %2, %3 rows").arg(chain, 0, 'f', 1).arg(page).arg(listed));

        // Worst case: the first three checks find nothing, the last opens its page.
        const double worst = bestOf([&] {
            delete WakenCheckWindow();
            QElapsedTimer t;
            t.start();
            const Waken::CycleCache cycles;   // as the chain reads them
            for (int kind = 0; kind < Waken::KindCount; ++kind)
                Waken::HasDueRows(kind, days);
            OpenWakenCheck(Waken::BaoYang);
            app.processEvents();
            return ms(t);
        });
        out(QStringLiteral("worst-case chain %1 ms: four checks and the maintenance list").arg(worst, 0, 'f', 1));
        delete WakenCheckWindow();
        over = chain >= LimitMs || worst >= LimitMs;
        out(QStringLiteral("limit %1 ms: %2").arg(LimitMs, 0, 'f', 0).arg(over ? QStringLiteral("over") : QStringLiteral("within")));
    } catch (const std::exception &e) {
        err(QStringLiteral("reminders: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close();
    return over ? 1 : 0;
}
