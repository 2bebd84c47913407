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
#include "certificates/Sys_ZhengShuWakenCheck_Frm.h"
#include "reminders/Sys_WakenCheck_Frm.h"
#include "standards/Sys_BiaoZhunWakenCheck_Frm.h"
#include "reminders/WakenChain.h"
#include "reminders/WakenRules.h"
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <limits>

using namespace bench;

namespace {

// Goes through nanoseconds to keep fractions: 1,500,000 ns gives 1.5, where elapsed() would give
// whole milliseconds.
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The list of one kind as the window loads it (its columns), through the given form.
double listLoad(int kind, int days, Waken::Form form, int &rows)
{
    const Waken::KindInfo &k = Waken::kindInfo(kind);
    // The accessory list has columns of its own; the other kinds share one list, with the kind's
    // due column put in at %1.
    const QString cols = kind == Waken::FuJian
        ? QStringLiteral("SheBeiBianHao, SheBeiMingCheng, sName, XingHao, ChuChangBianHao, XiaCiJianDingRiQi, JianDingDanWei, LingYongBuMen, CunFanWeiZi, SBBH, CatalogID")
        : QStringLiteral("SheBeiBianHao, SheBeiMingCheng, XingHaoGuiGe, ChuChangBianHao, SheBeiZhuangTai, %1, JianDingDanWei, LingYongBuMen, CunFanWeiZi, BaoYangFangShi, BianHao, CatalogID").arg(k.dueColumn);
    QElapsedTimer t;
    t.start();
    // The form is the one thing that differs between the fast and the view-alone timing of a kind.
    // Columns, order and loading are the same, so a gap between the two times comes from the
    // query.
    const Waken::DueQuery q = Waken::WakenDueQuery(kind, days, QDate::currentDate(), form);
    DataSet ds;
    ds.setSql(q.select(cols));
    ds.setParams(q.params);
    ds.setOrderBy(k.orderBy);
    ds.open();
    rows = ds.recordCount();
    return ms(t);
}

// Tops the table up to `rows` rows, their expiry dates spread over two years before and after today.
void topUp(const QString &table, const QString &key, const QString &code, const QString &name, int rows)
{
    // Existing rows are kept and only the shortfall is added, so a second call with the same
    // number inserts nothing.
    const int have = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    if (have >= rows)
        return;
    // Keys continue from the highest one, or start at 1 in an empty table. They are counted apart
    // from the rows because gaps in the keys can put the maximum above the row count.
    int next = Sql::scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(key, table)).toInt() + 1;
    const QDate today = QDate::currentDate();
    // One transaction covers all the inserts, so the rows are not committed one by one, which
    // would be slow for a large top-up.
    Transaction t;
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // come from literals in main. The row's values are bound.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, CatalogID, %3, %4, FaZhengDanWei, FaZhengRiQi, YouXiaoRiQi, BeiZhu) "
                                          "VALUES (:id, :cat, :code, :name, '质量技术监督局', :issued, :expires, '')")
                               .arg(table, key, code, name);
    Sql q;
    for (int i = have; i < rows; ++i, ++next) {
        // The remainder runs from 0 to 1460, so dates fall 730 days either side of today. Key 1
        // gives 7919 % 1461 = 614, which is 116 days ago; key 2 gives 1228, which is 498 days
        // ahead. As 7919 and 1461 share no factor, 1461 keys in a row hit each day once. The
        // qint64 keeps the product from overflowing an int at keys above about 271,000.
        const QDate expires = today.addDays(qint64(next) * 7919 % 1461 - 730);
        // Catalog numbers cycle through 1 to 1000 and the code is padded to seven digits: key 42
        // gets catalog 43 and code ZS-0000042.
        q.exec(insert, {{QStringLiteral(":id"), next}, {QStringLiteral(":cat"), 1 + next % 1000},
                        {QStringLiteral(":code"), QStringLiteral("ZS-%1").arg(next, 7, 10, QLatin1Char('0'))},
                        {QStringLiteral(":name"), QStringLiteral("名称%1").arg(next)},
                        {QStringLiteral(":issued"), expires.addYears(-3)}, {QStringLiteral(":expires"), expires}});
    }
    t.commit();
}

// Handed to readTimedRunArgs as a callback.
void usage()
{
    err(QStringLiteral("usage: bench/reminders (--sqlite FILE | --pg CONNINFO) [--runs N] [--expiry-rows N]\n"
                       "  Times, best of N (3) runs, the login reminder chain with its window, the worst case of the\n"
                       "  chain (every check runs, the last kind's list opens) and each kind's list through the due\n"
                       "  query the window runs and through the view alone, each beside its SELECTs in a warm sqlite3 /\n"
                       "  psql session. Exits 1 when a step misses its goal, or a list or chain (first run or best) its\n"
                       "  absolute goal: 1 s above 100,000 instruments, 0.3 s up to 100,000. The two tabs of the standards and\n"
                       "  certificates expiry reminders are timed too (0.3 s each); --expiry-rows N tops both tables up to\n"
                       "  N rows first and gives their settings 30 days when they have none (on a bench database only)."));
}

}

int main(int argc, char **argv)
{
    // Only effective before the QApplication below exists; a platform chosen by the caller is left
    // alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    int expiryRows = 0;
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("reminders"), target,
                                          [&](const QStringList &args, int &i) {
                                              // Declines the option when no value follows. Text
                                              // that is not a number turns into 0, which means no
                                              // topping up.
                                              if (args.at(i) != QLatin1String("--expiry-rows") || i + 1 >= args.size())
                                                  return false;
                                              expiryRows = args.at(++i).toInt();
                                              return true;
                                          },
                                          usage);
    if (exitCode >= 0)
        return exitCode;

    bool over = false;
    try {
        // The windows run on the main connection.
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        // Read once, so the lists and the worst-case checks all look the same number of days
        // ahead.
        const int days = Waken::ReadWakeDays();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, today %2, %3 instruments, %4 days ahead")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(QDate::currentDate().toString(Qt::ISODate)).arg(instruments).arg(days));

        WarmShell shell(target);
        QList<StepResult> steps;
        // All runs of a step go into one result, which gathers the first and the best time. One
        // copy goes into the list for printing; the returned copy serves the closing summary of
        // the two chains, which needs only the times.
        auto step = [&](const QString &name, const std::function<int()> &act) {
            StepResult s{name};
            for (int run = 0; run < runs(); ++run)
                timeRun(shell, s, act);
            steps.append(s);
            return s;
        };

        // Indexed by kind, so the order and number of these names must match the kinds in Waken.
        const char *names[] = {"calibration", "interim check", "accessory", "maintenance"};
        for (int kind = 0; kind < Waken::KindCount; ++kind) {
            // Filled by reference on each run; after the steps they hold the last run's counts,
            // which are then compared.
            int fastRows = 0, viewRows = 0;
            step(QStringLiteral("%1 list").arg(QLatin1String(names[kind])), [&] {
                listLoad(kind, days, Waken::Form::Fast, fastRows);
                return fastRows;
            });
            // The wording of the name matters: the print loop finds these steps by the ending
            // "view alone" and gives them no time limit.
            step(QStringLiteral("%1 view alone").arg(QLatin1String(names[kind])), [&] {
                listLoad(kind, days, Waken::Form::ViewOnly, viewRows);
                return viewRows;
            });
            // Both forms should find the same rows. A difference is reported on the error output
            // but does not change the exit code.
            if (fastRows != viewRows)
                err(QStringLiteral("reminders: %1: %2 rows fast, %3 through the view").arg(names[kind]).arg(fastRows).arg(viewRows));
        }

        int page = -1;
        // Clears any window beforehand, so the first timed run does not pay for deleting one.
        // Later runs do include deleting the window the run before them opened.
        delete WakenCheckWindow();
        const StepResult chain = step(QStringLiteral("chain"), [&] {
            delete WakenCheckWindow();
            Waken::runReminderChain();
            // Lets the new window handle its pending events within the timed part.
            app.processEvents();
            // With nothing due in any kind no window opens: the page stays -1 and the step reports
            // 0 rows. The value of the last run is printed below.
            page = WakenCheckWindow() ? WakenCheckWindow()->activePage() : -1;
            return page >= 0 ? WakenCheckWindow()->dataSet(page)->recordCount() : 0;
        });
        out(QStringLiteral("chain: window on page %1").arg(page));

        // Worst case: every check runs, the last opens its page.
        const StepResult worst = step(QStringLiteral("worst-case chain"), [&] {
            delete WakenCheckWindow();
            // Built inside the step, so reading the cycles is timed on each run, and kept alive
            // until all the checks are done.
            const Waken::CycleCache cycles;   // as the chain reads them
            for (int kind = 0; kind < Waken::KindCount; ++kind)
                Waken::HasDueRows(kind, days);
            OpenWakenCheck(Waken::BaoYang);
            app.processEvents();
            return WakenCheckWindow()->dataSet(Waken::BaoYang)->recordCount();
        });
        delete WakenCheckWindow();

        // The expiry reminders of standards and certificates: each tab's list as the window loads it.
        if (expiryRows > 0) {
            // Topping up comes before the counts below, which decide whether each window is timed,
            // and stays outside the timings.
            topUp(QStringLiteral("D_BiaoZhunInfo"), QStringLiteral("BiaoZhunID"), QStringLiteral("BiaoZhunBianHao"),
                  QStringLiteral("BiaoZhunName"), expiryRows);
            topUp(QStringLiteral("D_ZhengShuInfo"), QStringLiteral("ZhengShuID"), QStringLiteral("ZhengShuBianHao"),
                  QStringLiteral("ZhengShuName"), expiryRows);
            // Adds the 30 days only where a settings table is empty; a value already there is
            // kept.
            for (const char *setting : {"S_BiaoZhunWakenConfig", "S_ZhengShuWakenConfig"})
                if (Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(setting))).toInt() == 0)
                    Sql::execute(QStringLiteral("INSERT INTO %1 (WakeDays) VALUES (30)").arg(QLatin1String(setting)));
        }
        const int standards = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_BiaoZhunInfo")).toInt();
        const int certificates = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_ZhengShuInfo")).toInt();
        out(QStringLiteral("%1 standards, %2 certificates").arg(standards).arg(certificates));
        QList<StepResult> expirySteps;
        // Times both tabs of one window type. The factory returns a new window each time, so no
        // run finds a list already loaded by an earlier one.
        auto expiry = [&](const QString &what, const std::function<Reminders::ExpiryWindow *()> &make) {
            for (int tab = 0; tab < 2; ++tab) {
                StepResult s{QStringLiteral("%1 %2").arg(what, tab == 0 ? QStringLiteral("due") : QStringLiteral("expired"))};
                for (int run = 0; run < runs(); ++run)
                    timeRun(shell, s, [&] {
                        // Owns the window the factory made and deletes it at the end of the run,
                        // after the row count is read; that deletion is part of the time.
                        std::unique_ptr<Reminders::ExpiryWindow> w(make());
                        // The tab is chosen before the search, so the search that follows loads
                        // that tab's list.
                        w->tabBar()->setCurrentIndex(tab);
                        w->search();
                        return w->dataSet()->recordCount();
                    });
                // A fixed limit, whatever the number of instruments. It must be set before the
                // append, which stores a copy.
                s.limitMs = 300;
                expirySteps.append(s);
            }
        };
        // An empty table is skipped, as the time of an empty list would say nothing.
        if (standards > 0)
            expiry(QStringLiteral("standards"), [] { return new TSys_BiaoZhunWakenCheck_Form; });
        if (certificates > 0)
            expiry(QStringLiteral("certificates"), [] { return new TSys_ZhengShuWakenCheck_Form; });

        printHeader();
        // The lists and chains are what a user waits on; the views alone keep their ratio goal.
        const double limit = absoluteLimitMs(instruments);
        bool slow = false;
        // Taken by value, because the limit is set on the copy just before it is printed and
        // judged.
        for (StepResult s : steps) {
            if (!s.name.endsWith(QLatin1String("view alone")))
                s.limitMs = limit;
            print(s);
            over = over || !s.ok();
            // The ending matches both "chain" and "worst-case chain". This flag only picks the
            // word in the summary line; the exit code comes from over, which also covers the lists
            // and the ratio goals.
            slow = slow || (s.name.endsWith(QLatin1String("chain")) && !s.withinLimit());
        }
        // These already carry their own limit of 300 ms, so they are printed and judged as they
        // are.
        for (const StepResult &s : std::as_const(expirySteps)) {
            print(s);
            over = over || !s.ok();
        }
        // Puts best and first times of both chains beside the limit, because either one can break
        // it: a first run over the limit makes the line say "over" even when the best is within.
        out(QStringLiteral("chain %1 ms (first %2), worst case %3 ms (first %4): %5 %6 ms").arg(chain.ours, 0, 'f', 1)
                .arg(chain.first, 0, 'f', 1).arg(worst.ours, 0, 'f', 1).arg(worst.first, 0, 'f', 1)
                .arg(slow ? QStringLiteral("over") : QStringLiteral("within")).arg(limit, 0, 'f', 0));
    } catch (const std::exception &e) {
        err(QStringLiteral("reminders: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close();
    // Reached only when every step ran; 1 then means that at least one goal or limit was missed.
    return over ? 1 : 0;
}
