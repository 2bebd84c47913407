// bench/reminders: times the login reminder chain on a large register: the four start-up checks
// in their order (stopping at the first kind with due rows), the reminder window and the list
// of its page; also the worst case, where every check runs and the last kind's list opens, and
// each kind's list through the due query as the window runs it and through the view alone.
// Beside each step, the SELECTs it ran, replayed in one warm sqlite3 / psql session.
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
#include <functional>
#include <limits>

using namespace bench;

namespace {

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
    err(QStringLiteral("usage: bench/reminders (--sqlite FILE | --pg CONNINFO) [--runs N]\n"
                       "  Times, best of N (3) runs, the login reminder chain with its window, the worst case of the\n"
                       "  chain (every check runs, the last kind's list opens) and each kind's list through the due\n"
                       "  query the window runs and through the view alone, each beside its SELECTs in a warm sqlite3 /\n"
                       "  psql session. Exits 1 when a step misses its goal, or a list or chain (first run or best) its\n"
                       "  absolute goal: 1 s above 100,000 instruments, 0.3 s up to 100,000."));
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("reminders"), target, {}, usage);
    if (exitCode >= 0)
        return exitCode;

    bool over = false;
    try {
        // The windows run on the main connection.
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        const int days = Waken::ReadWakeDays();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, today %2, %3 instruments, %4 days ahead")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(QDate::currentDate().toString(Qt::ISODate)).arg(instruments).arg(days));

        WarmShell shell(target);
        QList<StepResult> steps;
        auto step = [&](const QString &name, const std::function<int()> &act) {
            StepResult s{name};
            for (int run = 0; run < runs(); ++run)
                timeRun(shell, s, act);
            steps.append(s);
            return s;
        };

        const char *names[] = {"calibration", "interim check", "accessory", "maintenance"};
        for (int kind = 0; kind < Waken::KindCount; ++kind) {
            int fastRows = 0, viewRows = 0;
            step(QStringLiteral("%1 list").arg(QLatin1String(names[kind])), [&] {
                listLoad(kind, days, Waken::Form::Fast, fastRows);
                return fastRows;
            });
            step(QStringLiteral("%1 view alone").arg(QLatin1String(names[kind])), [&] {
                listLoad(kind, days, Waken::Form::ViewOnly, viewRows);
                return viewRows;
            });
            if (fastRows != viewRows)
                err(QStringLiteral("reminders: %1: %2 rows fast, %3 through the view").arg(names[kind]).arg(fastRows).arg(viewRows));
        }

        int page = -1;
        delete WakenCheckWindow();
        const StepResult chain = step(QStringLiteral("chain"), [&] {
            delete WakenCheckWindow();
            Waken::runReminderChain();
            app.processEvents();
            page = WakenCheckWindow() ? WakenCheckWindow()->activePage() : -1;
            return page >= 0 ? WakenCheckWindow()->dataSet(page)->recordCount() : 0;
        });
        out(QStringLiteral("chain: window on page %1").arg(page));

        // Worst case: every check runs, the last opens its page.
        const StepResult worst = step(QStringLiteral("worst-case chain"), [&] {
            delete WakenCheckWindow();
            const Waken::CycleCache cycles;   // as the chain reads them
            for (int kind = 0; kind < Waken::KindCount; ++kind)
                Waken::HasDueRows(kind, days);
            OpenWakenCheck(Waken::BaoYang);
            app.processEvents();
            return WakenCheckWindow()->dataSet(Waken::BaoYang)->recordCount();
        });
        delete WakenCheckWindow();

        printHeader();
        // The lists and chains are what a user waits on; the views alone keep their ratio goal.
        const double limit = absoluteLimitMs(instruments);
        bool slow = false;
        for (StepResult s : steps) {
            if (!s.name.endsWith(QLatin1String("view alone")))
                s.limitMs = limit;
            print(s);
            over = over || !s.ok();
            slow = slow || (s.name.endsWith(QLatin1String("chain")) && !s.withinLimit());
        }
        out(QStringLiteral("chain %1 ms (first %2), worst case %3 ms (first %4): %5 %6 ms").arg(chain.ours, 0, 'f', 1)
                .arg(chain.first, 0, 'f', 1).arg(worst.ours, 0, 'f', 1).arg(worst.first, 0, 'f', 1)
                .arg(slow ? QStringLiteral("over") : QStringLiteral("within")).arg(limit, 0, 'f', 0));
    } catch (const std::exception &e) {
        err(QStringLiteral("reminders: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close();
    return over ? 1 : 0;
}
