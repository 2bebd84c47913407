// bench/registrations: times the out-of-store register on a large database: opening it, 100
// scans into its scan-out box (median and worst, each code typed and ended with Enter as a
// scanner does), the multiple instrument chooser opening and one search. Beside each step, the
// SELECTs the window ran in it, replayed with their values in one warm sqlite3 / psql session.
// The scanned lines and their registration are deleted again at the end of each run.
#include "BenchDb.h"
#include "common/Sys_Privilege.h"
#include "core/AppDirs.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "equipment/Choose_YiQiSheBei_Frm.h"
#include "records/TaiZhang_ChuRuKuJiLu_Frm.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

using namespace bench;

namespace {
// Scans per run, not in total: the codes fetched, the stored-line check and the index into the
// code list all multiply it by runs(), so 3 runs need 300 different instruments in store.
const int Scans = 100;

// Passed to readTimedRunArgs as a callback. The scan count is filled in from Scans, so the text
// follows the constant.
void usage()
{
    err(QStringLiteral("usage: bench/registrations (--sqlite FILE | --pg CONNINFO) [--search TEXT] [--runs N]\n"
                       "  Times the out-of-store register: open it, %1 scans into 扫描出库条码 (median and worst), open\n"
                       "  the multiple chooser and search it for TEXT (万用表); opening and search best of N (3) runs.\n"
                       "  Beside each step its SELECTs in a warm sqlite3 / psql session. Exits 1 when a step misses its\n"
                       "  goal (shell >= 100 ms: ratio <= 1.5; else shell + 100 ms) or its limit, first run or best (scan\n"
                       "  100 ms, the others 1 s above 100,000 instruments, 0.3 s up to 100,000).").arg(Scans));
}

// A step's figures beside its limit in ms.
struct Held {
    StepResult step;
    double limitMs;
    // Both the first run and the best must stay strictly under the limit: a first run of 120 ms
    // fails a 100 ms limit even when the best is 90.
    bool ok() const { return step.withinGoal() && step.first < limitMs && step.ours < limitMs; }
};

void printAll(const QList<Held> &all)
{
    printHeader();
    for (const Held &h : all) {
        // The list is const, so the limit is set on a copy of the step.
        StepResult s = h.step;
        s.limitMs = h.limitMs;
        print(s);
    }
}
}

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, because Qt picks its platform plugin there. A
    // value already set is kept, so the run can be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    QString search = QStringLiteral("万用表");
    // Takes the option's value by advancing the caller's index. Returns false for any other
    // argument, and for --search when no value follows it.
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--search") && i + 1 < args.size()) {
            search = args.at(++i);
            return true;
        }
        return false;
    };
    // A negative result means carry on; zero or more is the exit code to end with.
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("registrations"), target, option, usage);
    if (exitCode >= 0)
        return exitCode;
    bool over = false;
    try {
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        // Counted before the first scan, so the printed total leaves out the lines this run adds.
        const int lines = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu")).toInt();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, %2 instruments, %3 registration lines, best of %4")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(instruments).arg(lines).arg(runs()));

        // Codes in store, a fresh set per run so that every scan adds its line.
        QStringList codes;
        {
            Sql q;
            // The fixed order picks the same instruments each time the store is unchanged.
            q.exec(QStringLiteral("SELECT SheBeiBianHao FROM v_YiQiRuKu WHERE SheBeiBianHao IS NOT NULL ORDER BY BianHao LIMIT %1")
                       .arg(Scans * runs()));
            while (q.next())
                codes << q.value(0).toString();
        }
        // Checked before anything is written. Run r reads codes r * Scans to r * Scans + Scans -
        // 1, up to index 299 with 3 runs, so a shorter list would be read past its end.
        if (codes.size() < Scans * runs())
            throw std::runtime_error("too few instruments in store to scan");

        WarmShell shell(target);
        // Runs one step, letting the window settle after it.
        auto timed = [&](StepResult &s, const std::function<void()> &act, const std::function<int()> &rows) {
            // settle() is inside the timed part, so work the action leaves in the event queue
            // counts too, and rows are read only after it.
            timeRun(shell, s, [&] {
                act();
                settle();
                return rows();
            });
        };

        StepResult open{QStringLiteral("open register")}, chooserOpen{QStringLiteral("open chooser")},
            chooserSearch{QStringLiteral("chooser search")}, scanMedian{QStringLiteral("scan out median")},
            scanWorst{QStringLiteral("scan out worst")};
        // Every scan of every run: ours, the shell's, statements, peak.
        struct Scan {
            double ours, shell, peak;
            int statements;
        };
        std::vector<Scan> scans;
        int stored = 0;
        for (int run = 0; run < runs(); ++run) {
            TTaiZhang_ChuRuKuJiLu_Form *w = nullptr;
            timed(open, [&] {
                TParaPack pack;
                pack.recordKey = -1;
                OpenStockInOutRegister(pack);
                w = TaiZhang_ChuRuKuJiLu_Form();
            }, [&] { return w ? w->registrations()->recordCount() : 0; });
            // Showing the window and starting a new registration stay outside the timings, and
            // settling here keeps their leftover work out of the first scan.
            w->show();
            w->findChild<QPushButton *>(QStringLiteral("Tb_Add"))->click();
            settle();
            auto *box = w->findChild<QLineEdit *>(QStringLiteral("cxTextEd_ScanCodeForChuKu"));
            for (int i = 0; i < Scans; ++i) {
                const QString code = codes.at(run * Scans + i);
                // A fresh result for each scan keeps its own time; one shared result would fold
                // them together and leave no median to take.
                StepResult one;
                timed(one, [&] {
                    QTest::keyClicks(box, code);
                    QTest::keyClick(box, Qt::Key_Return);
                }, [] { return 1; });
                // Values go in by position and the first three are all doubles, so a swap with the
                // order of Scan's fields would compile unnoticed.
                scans.push_back({one.ours, one.shell, one.peakMb, one.statements});
            }
            // Read while the window still exists; the count and both deletes need this key, the
            // deletes after the window is gone.
            const QVariant reg = w->registrations()->value(QStringLiteral("ChuRuKuDengJiID"));
            stored += Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :r"),
                                  {{QStringLiteral(":r"), reg}}).toInt();

            std::unique_ptr<TChoose_YiQiSheBei_CheckBox_Form> chooser;
            timed(chooserOpen, [&] {
                chooser = std::make_unique<TChoose_YiQiSheBei_CheckBox_Form>();
                chooser->show();
            }, [&] { return chooser->DSet_Choose()->recordCount(); });
            // Filters the chooser opened just above, so the cost of opening it is not in this
            // figure.
            timed(chooserSearch, [&] { chooser->FilterChooseList(search); }, [&] { return chooser->DSet_Choose()->recordCount(); });
            chooser.reset();
            // The window goes before its rows do, then the lines before the registration they
            // point to. The next run thus starts with the same number of lines.
            w->freeNow();
            settle();
            Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :r"), {{QStringLiteral(":r"), reg}});
            Sql::execute(QStringLiteral("DELETE FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = :r"), {{QStringLiteral(":r"), reg}});
        }
        // A scan that was turned away could look fast, so the timings count only if each scan
        // stored a line. By now every run has removed its rows.
        if (stored != Scans * runs())
            throw std::runtime_error(QStringLiteral("%1 of %2 scans stored their line").arg(stored).arg(Scans * runs()).toStdString());

        // Median and worst of ours, each beside the shell's time of that same scan.
        std::sort(scans.begin(), scans.end(), [](const Scan &a, const Scan &b) { return a.ours < b.ours; });
        // With 300 sorted scans the median is index 150, the upper of the two middle ones, and the
        // last is the slowest.
        const Scan &mid = scans.at(scans.size() / 2), &worst = scans.back();
        scanMedian.take(mid.ours, mid.shell, mid.statements, int(scans.size()));
        scanWorst.take(worst.ours, worst.shell, worst.statements, int(scans.size()));
        // The highest peak of all scans goes to both rows, since neither the median nor the
        // slowest scan need be the one that used most memory.
        double scanPeak = 0;
        for (const Scan &s : scans)
            scanPeak = std::max(scanPeak, s.peak);
        scanMedian.takePeak(scanPeak);
        scanWorst.takePeak(scanPeak);

        // Opening and searching get a limit that depends on the number of instruments; the two
        // scan rows keep a fixed 100 ms.
        const double limit = absoluteLimitMs(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt());
        const QList<Held> all = {{open, limit}, {scanMedian, 100}, {scanWorst, 100}, {chooserOpen, limit}, {chooserSearch, limit}};
        printAll(all);
        for (const Held &h : all)
            over = over || !h.ok();
    } catch (const std::exception &e) {
        // A failure exits with 1, as a missed goal does; the message on the error output tells
        // them apart.
        err(QStringLiteral("registrations: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
