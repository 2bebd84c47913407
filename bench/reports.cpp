// bench/reports: times the summary windows on a large register: each window opened (its lists
// and its search of this year, the period box as it starts) and its print preview shown with
// page 1 painted, then searched with its period box switched over and previewed again; the
// depreciation ledger also its net-value total, walked over the whole result after the first
// page. Each best of N on a fresh window, beside the SELECTs of the step replayed in a warm
// sqlite3 / psql session, with the step's peak memory; open (or search) and page 1 together
// against the goal a user waits on.
#include "BenchDb.h"
#include "common/Base_Frm.h"
#include "common/Sys_Privilege.h"
#include "core/AppDirs.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "reports/BaoBiao_BaoYangJiLuHuiZong_Frm.h"
#include "reports/BaoBiao_GuDingZhiChanZheJiuTaiZhang_Frm.h"
#include "reports/BaoBiao_JianDingFeiYongHuiZong_Frm.h"
#include "reports/BaoBiao_JianDingJiLuHuiZong_Frm.h"
#include "reports/BaoBiao_JieYongJiLvHuiZong_Frm.h"
#include "reports/BaoBiao_ShiYongFeiYongHuiZong_Frm.h"
#include "reports/BaoBiao_WeiXiuFeiYongHuiZong_Frm.h"
#include "reports/BaoBiao_WeiXiuJiLvHuiZong_Frm.h"
#include "office/ReportPreview.h"
#include "platform/Prompt.h"
#include "reports/NetValueWalk.h"
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

using namespace bench;

namespace {

struct Window {
    const char *name;
    std::function<SummaryWindow *()> open;
};

template <class T> Window window(const char *name)
{
    return {name, [] {
                ReportWindows::open<T>();
                settle();
                for (QWidget *w : QApplication::allWidgets())
                    if (auto *f = qobject_cast<T *>(w))
                        return static_cast<SummaryWindow *>(f);
                throw std::runtime_error("the window did not open");
            }};
}

// Shows the preview, lets it paint what it shows, and closes it, as a user glancing at page 1.
class GlancePrompt : public SystemPrompt {
public:
    int painted = 0;
    int execDialog(QDialog *dialog) override
    {
        painted = 0;
        if (auto *p = qobject_cast<ReportPreview *>(dialog)) {
            p->resize(1280, 900);
            p->show();
            p->grab();
            painted = p->pagesPainted();
        }
        return QDialog::Rejected;
    }
};

// Two steps one after the other, as a user waits for both.
StepResult together(const QString &name, const StepResult &a, const StepResult &b, double limitMs)
{
    StepResult s{name};
    s.rows = a.rows;
    s.first = a.first + b.first;
    s.ours = a.ours + b.ours;
    s.shell = a.shell + b.shell;
    s.statements = a.statements + b.statements;
    s.peakMb = std::max(a.peakMb, b.peakMb);
    s.limitMs = limitMs;
    return s;
}

void usage()
{
    err(QStringLiteral("usage: bench/reports (--sqlite FILE | --pg CONNINFO) [--runs N] [--statements]\n"
                       "  Times, best of N (3) runs, each summary window: open (search of this year, the box as it\n"
                       "  starts), its preview's page 1, a search with the box switched over and page 1 again; the\n"
                       "  depreciation ledger's net total too. Beside each step its SELECTs in a warm sqlite3 / psql\n"
                       "  session; the step's peak memory. Exits 1 when a step misses its goal (shell >= 100 ms:\n"
                       "  ratio <= 1.5; else shell + 100 ms), or open (search) with page 1 its absolute goal (1 s\n"
                       "  above 100,000 instruments, 0.3 s up to 100,000)."));
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("reports"), target, [](const QStringList &, int &) { return false; }, usage);
    if (exitCode >= 0)
        return exitCode;

    bool over = false;
    try {
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, %2 instruments")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(instruments));

        const QList<Window> windows = {
            window<TBaoBiao_JianDingFeiYongHuiZong_Form>("calibration fees"),
            window<TBaoBiao_WeiXiuFeiYongHuiZong_Form>("repair fees"),
            window<TBaoBiao_ShiYongFeiYongHuiZong_Form>("usage fees"),
            window<TBaoBiao_JianDingJiLuHuiZong_Form>("calibration ledger"),
            window<TBaoBiao_JieYongJiLvHuiZong_Form>("usage ledger"),
            window<TBaoBiao_WeiXiuJiLvHuiZong_Form>("repair ledger"),
            window<TBaoBiao_BaoYangJiLuHuiZong_Form>("maintenance ledger"),
            window<TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form>("depreciation ledger"),
        };
        WarmShell shell(target);
        GlancePrompt prompt;
        Prompt::setCurrent(&prompt);
        QList<StepResult> steps;
        QList<QPair<int, int>> waits;   // a step and the page 1 after it
        for (int run = 0; run < runs(); ++run) {
            int index = 0;
            auto step = [&](const QString &name, const std::function<int()> &act) {
                if (steps.size() <= index)
                    steps.append(StepResult{name});
                StepResult &s = steps[index++];
                timeRun(shell, s, [&] {
                    const int rows = act();
                    settle();
                    return rows;
                });
            };
            for (const Window &win : windows) {
                SummaryWindow *w = nullptr;
                const QString name = QString::fromLatin1(win.name);
                auto check = [&]() -> QCheckBox * { return w->findChild<QCheckBox *>(w->summary().check); };
                // The preview's first page (a print of the depreciation ledger waits for its walk).
                auto pageOne = [&](const QString &stepName, int after) {
                    if (run == 0)
                        waits.append({after, index});
                    step(stepName, [&] {
                        w->findChild<QPushButton *>(QStringLiteral("RzBitBtn_Print"))->click();
                        if (prompt.painted < 1 && w->dataSet()->recordCount() > 0)
                            throw std::runtime_error("the preview painted no page");
                        return w->dataSet()->rowsHeld();
                    });
                };
                const int opened = index;
                step(name + QStringLiteral(" open"), [&] {
                    w = win.open();
                    return w->dataSet()->recordCount();
                });
                if (auto *d = qobject_cast<TBaoBiao_GuDingZhiChanZheJiuTaiZhang_Form *>(w)) {
                    // The walk runs on a connection of its own: its SELECT is timed in the shell here.
                    if (steps.size() <= index)
                        steps.append(StepResult{name + QStringLiteral(" net total")});
                    StepResult &s = steps[index++];
                    resetPeakMemory();
                    QElapsedTimer t;
                    t.start();
                    d->netValueWalk()->wait();
                    const double ours = t.nsecsElapsed() / 1e6;
                    s.takePeak(peakMemoryMb());
                    const SummaryQueries::Statement select = SummaryQueries::netValueSelect(d->summary().query, d->lastCriteria());
                    const Statement walk{select.sql, select.params};
                    s.take(ours, shell.time(std::vector<Statement>{walk}), 1, int(d->netValueWalk()->total().rows()));
                }
                pageOne(name + QStringLiteral(" page 1"), opened);
                const QString state = check()->isChecked() ? QStringLiteral(" unticked") : QStringLiteral(" ticked");
                check()->toggle();
                const int searched = index;
                step(name + state, [&] {
                    w->findChild<QPushButton *>(QStringLiteral("RzBitBtn_Search"))->click();
                    return w->dataSet()->recordCount();
                });
                pageOne(name + state + QStringLiteral(" page 1"), searched);
                MdiChild::free(w);
                settle();
            }
        }

        Prompt::setCurrent(nullptr);

        printHeader();
        for (const StepResult &s : steps) {
            print(s);
            over = over || !s.withinGoal();
        }
        // What a user waits for: the window (or the search) and then page 1 of its preview.
        out(QString());
        printHeader();
        for (const auto &[a, b] : std::as_const(waits)) {
            const StepResult both = together(steps.at(a).name + QStringLiteral(" + page 1"), steps.at(a), steps.at(b),
                                             absoluteLimitMs(instruments));
            print(both);
            over = over || !both.ok();
        }
    } catch (const std::exception &e) {
        err(QStringLiteral("reports: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
