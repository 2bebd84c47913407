// bench/query: times the instrument query window on a large register: opening it (lookups and
// the search with no criteria, every instrument listed), re-sorting the result through its sort
// markers, and a search by 统一编号; each best of 3 on a fresh window, beside the SELECTs of the
// step replayed in a warm sqlite3 / psql session. Prints the peak memory of the process (VmHWM)
// with every instrument listed.
#include "BenchDb.h"
#include "common/Base_Frm.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "equipment/YiQiSheBei_Query_Frm.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <limits>

using namespace bench;

namespace {

// Held against the worst peak of all runs, read while every instrument is listed.
const double LimitMb = 100;

// Opening the window returns no pointer to it, so it is searched for among all widgets of the
// application. The first match is taken, which is the right one only while a single query window
// exists; each run therefore frees its own before the next opens. Returns nullptr when there is
// none.
TYiQiSheBei_Query_Form *window()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<TYiQiSheBei_Query_Form *>(w))
            return f;
    return nullptr;
}

void usage()
{
    err(QStringLiteral("usage: bench/query (--sqlite FILE | --pg CONNINFO) [--code TEXT] [--runs N] [--statements]\n"
                       "  Times, best of N (3) runs, the instrument query: open (every instrument listed), re-sort by\n"
                       "  仪器名称 and back by 统一编号 (scrolled to the end between), re-sort by 检定日期, search 统一编号\n"
                       "  containing TEXT (default 99); beside each step its SELECTs in a warm sqlite3 / psql session.\n"
                       "  Prints the peak memory with every instrument listed. Exits 1 when a step misses its goal\n"
                       "  (shell >= 100 ms: ratio <= 1.5; else shell + 100 ms), a step (first run or best)\n"
                       "  its absolute goal (1 s above 100,000 instruments, 0.3 s up to 100,000), or the memory is over\n"
                       "  100 MB."));
}
}

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform on construction; a value from the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    QString code = QStringLiteral("99");
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--code") && i + 1 < args.size()) {
            // Moving i on to the value keeps it from being taken for an option of its own. A
            // --code at the very end, with no value after it, is not accepted and falls to the
            // return below.
            code = args.at(++i);
            return true;
        }
        return false;
    };
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("query"), target, option, usage);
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

        WarmShell shell(target);
        QList<StepResult> steps;
        // Entries are appended on the first run and found by index on later ones, so the steps
        // must first come in the order 0 to 4. settle() lies within the measured function, so the
        // work it lets finish counts towards the step, and the rows are read only after it.
        auto step = [&](int index, const QString &name, const std::function<void()> &act, const std::function<int()> &rows) {
            if (steps.size() <= index)
                steps.append(StepResult{name});
            StepResult &s = steps[index];
            timeRun(shell, s, [&] {
                act();
                settle();
                return rows();
            });
        };
        double listedMb = 0;
        for (int run = 0; run < runs(); ++run) {
            TYiQiSheBei_Query_Form *w = nullptr;
            // Holds w by reference and so sees the window as soon as the first step has set it;
            // until then it gives 0.
            auto listed = [&] { return w ? w->dataSet()->recordCount() : 0; };
            step(0, QStringLiteral("open query"), [&] {
                EquipmentWindows::openInstrumentQuery();
                // Settled once before the search, so that window() looks only after the opening
                // has run its course.
                settle();
                w = window();
                if (!w)
                    throw std::runtime_error("the query window did not open");
            }, listed);
            QHeaderView *h = w->grid()->view()->horizontalHeader();
            auto sortBy = [&](const char *field) {
                // The returned function runs after sortBy has ended, so field is copied, while w
                // and h belong to the loop body and may be held by reference. Emitting
                // sectionClicked takes the path of a click on the header without needing a mouse
                // position. The column is looked up by field name at the time of the click, not
                // when the step is set up.
                return [&, field] { emit h->sectionClicked(w->grid()->model()->columnOf(QLatin1String(field))); };
            };
            step(1, QStringLiteral("re-sort by name"), sortBy("SheBeiMingCheng"), listed);
            // The far end of the list, as a user scrolling to its bottom sees it.
            w->grid()->view()->scrollToBottom();
            // Not part of any step: the scrolling is finished here so the next re-sort starts from
            // the end of the list and is not charged for getting there.
            settle();
            step(2, QStringLiteral("re-sort by code"), sortBy("SheBeiBianHao"), listed);
            // Taken before the search narrows the list, and the highest value over the runs is
            // kept.
            listedMb = std::max(listedMb, peakMemoryMb());
            // A column only the view computes: the list is ordered through the view's joins.
            step(3, QStringLiteral("re-sort by cal date"), sortBy("JianDingRiQi"), listed);
            // The text is entered outside the step, so only the click on the query button and what
            // follows from it are timed.
            w->findChild<QLineEdit *>(QStringLiteral("Ed_SheBeiBianHao"))->setText(code);
            step(4, QStringLiteral("search code"), [&] { w->findChild<QPushButton *>(QStringLiteral("RzBt_Query"))->click(); },
                 listed);
            // The window goes before the next run begins; otherwise window() could return this one
            // instead of the new one.
            MdiChild::free(w);
            settle();
        }

        printHeader();
        // A copy, because the limit is set on it here. It depends on the number of instruments,
        // not on the step.
        for (StepResult s : steps) {
            s.limitMs = absoluteLimitMs(instruments);
            print(s);
            over = over || !s.ok();
        }
        // A peak of 0 means that nothing was measured, and that counts as a miss rather than as
        // staying under the limit. Negative readings end up here too, since the maximum starts at
        // 0.
        const bool memOk = listedMb > 0 && listedMb < LimitMb;
        over = over || !memOk;
        out(QStringLiteral("peak memory %1 MB (limit %2 MB) %3").arg(listedMb, 0, 'f', 1).arg(LimitMb, 0, 'f', 0)
                .arg(memOk ? QStringLiteral("ok") : QStringLiteral("OVER")));
    } catch (const std::exception &e) {
        err(QStringLiteral("query: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // Comes after the try block, whose end has destroyed the shell that was opened for the same
    // target.
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
