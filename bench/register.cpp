// bench/register: times the instrument register window on a large register, step by step on a
// fresh window each run: opening it (tree, lookups and the list of the first category), clicking
// a category, re-sorting it, locating a code, clicking the root, scrolling to the last row,
// locating and re-sorting there, locating again under the 型号规格 order. Beside each step, the SELECTs the window ran in that step,
// replayed with their values in one warm sqlite3 / psql session.
#include "BenchDb.h"
#include "common/Sys_Functions.h"
#include "common/Base_Frm.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <functional>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

using namespace bench;

namespace {



// The window is handed back through the global accessor after the pending work has settled. The
// caller counts a null result as 0 rows.
TForm_EquipmentCurtain *openRegister()
{
    TParaPack pack;
    pack.recordKey = -1;
    OpenEquipmentRegister(pack);
    settle();
    return Form_EquipmentCurtain();
}

// With no window open it only settles. Ending each run this way is what gives the next one a fresh
// window.
void closeRegister()
{
    if (TForm_EquipmentCurtain *w = Form_EquipmentCurtain())
        MdiChild::free(w);
    settle();
}

void usage()
{
    err(QStringLiteral("usage: bench/register (--sqlite FILE | --pg CONNINFO) [--catalog ID] [--code CODE] [--runs N]\n"
                       "  Times, best of N (3) runs, the instrument register: open, click the category ID (default: the\n"
                       "  one with the most instruments), re-sort it by 仪器名称 and by 型号规格, locate CODE (default: the\n"
                       "  category's highest code), click the root, scroll to the last row, locate CODE there and re-sort\n"
                       "  by 仪器名称 and 型号规格, locate CODE again under that order; beside each step its SELECTs in a\n"
                       "  warm sqlite3 / psql session; --statements prints them to stderr with their times.\n"
                       "  Exits 1 when a step misses its goal (shell >= 100 ms: ratio <= 1.5; else shell + 100 ms)."));
}
}

int main(int argc, char **argv)
{
    // QApplication chooses its platform when constructed, so the default is set before it and only
    // if the environment names none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    int catalogId = -1;
    QString code;
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--catalog") && i + 1 < args.size()) {
            bool ok = false;
            catalogId = args.at(++i).toInt(&ok);
            // Negative numbers are refused because -1 stands for an option that was not given.
            // Text such as "abc" converts to 0, a possible ID, so ok has to be asked as well.
            if (!ok || catalogId < 0)
                throw std::invalid_argument("--catalog: not a category id");
            return true;
        }
        if (args.at(i) == QLatin1String("--code") && i + 1 < args.size()) {
            code = args.at(++i);
            return true;
        }
        return false;
    };
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("register"), target, option, usage);
    if (exitCode >= 0)
        return exitCode;

    bool over = false;
    try {
        // Logs and temporary files of the windows go to a folder of this run.
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        // The category with the most instruments, and among equals the one with the lowest ID, so
        // repeated runs on the same register measure the same category.
        if (catalogId < 0)
            catalogId = Sql::scalar(QStringLiteral("SELECT CatalogID FROM D_YiQiSheBei WHERE CatalogID IS NOT NULL "
                                                   "GROUP BY CatalogID ORDER BY COUNT(*) DESC, CatalogID LIMIT 1")).toInt();
        // Depends on catalogId being settled above: the code has to lie in the category clicked,
        // or the first locate would not find it. MAX compares codes as text.
        if (code.isEmpty())
            code = Sql::scalar(QStringLiteral("SELECT MAX(SheBeiBianHao) FROM D_YiQiSheBei WHERE CatalogID = :c"),
                               {{QStringLiteral(":c"), catalogId}}).toString();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, %2 instruments, category %3, code %4, best of %5")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(instruments).arg(catalogId).arg(code).arg(runs()));

        WarmShell shell(target);
        QList<StepResult> steps;
        // Entries are created in the first run and looked up by index afterwards, so the steps
        // must first be called in order from 0 to 10. The measured time takes in act, settle() and
        // the reading of the row count.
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
        for (int run = 0; run < runs(); ++run) {
            TForm_EquipmentCurtain *w = nullptr;
            // Uses w without a test, which is why the opening step has its own check around it;
            // all other steps come after the window exists.
            auto listed = [&] { return w->ADOD_EquipmentCurtain()->recordCount(); };
            step(0, QStringLiteral("open register"), [&] { w = openRegister(); }, [&] { return w ? listed() : 0; });
            w->RzPageControl()->setCurrentIndex(1);   // the list page, as the user looks at it
            // The switch to the list page is finished here, between two steps, so neither is
            // charged for it.
            settle();
            QHeaderView *h = w->DBG_List()->view()->horizontalHeader();
            auto sortBy = [&](const char *field) {
                // field is copied because the returned function outlives this call, while w and h
                // live as long as the run. The signal is the one a click on the column header
                // sends.
                return [&, field] { emit h->sectionClicked(w->DBG_List()->model()->columnOf(QLatin1String(field))); };
            };
            // The box and the button are found by object name, so renaming them in the window
            // breaks this step. Entering the code is part of the measured time.
            auto locateCode = [&] {
                auto *box = w->findChild<QLineEdit *>(QStringLiteral("Edit_Locate"));
                box->setText(code);
                w->findChild<QPushButton *>(QStringLiteral("RzBt_Locate"))->click();
            };
            // Clicking the button returns no result, so success is read from the current row of
            // the data set. It runs after the step, outside its time, and a miss ends the bench,
            // since the time of a failed search is no use for comparison.
            auto checkLocated = [&] {
                if (w->ADOD_EquipmentCurtain()->value(QStringLiteral("SheBeiBianHao")).toString() != code)
                    throw std::runtime_error("the code was not found");
            };
            // From here on each step starts from what the one before left behind: the re-sorts act
            // on this category and the locate on the re-sorted list. Changing the order changes
            // what is measured.
            step(1, QStringLiteral("click category"), [&] {
                if (!TTreeUtils::SelectNodeById(w->RzTv_Catalog(), catalogId))
                    throw std::runtime_error("no such category in the tree");
            }, listed);
            step(2, QStringLiteral("re-sort by name"), sortBy("SheBeiMingCheng"), listed);
            step(3, QStringLiteral("re-sort by model"), sortBy("XingHaoGuiGe"), listed);
            step(4, QStringLiteral("locate code"), locateCode, listed);
            checkLocated();
            step(5, QStringLiteral("click root"), [&] {
                QTreeWidget *tree = w->RzTv_Catalog();
                // The first top-level item is taken as the root.
                tree->setCurrentItem(tree->topLevelItem(0));
            }, listed);
            step(6, QStringLiteral("scroll to last row"), [&] {
                QTableView *v = w->DBG_List()->view();
                v->setFocus();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                // Ctrl+End is delivered straight to the view and handled before sendEvent returns,
                // so no window system is needed to pass it on.
                QApplication::sendEvent(v, &press);
            }, listed);
            // Record numbers start at 0: with 5 rows listed the last is 4. The test makes sure the
            // next locate really starts from the far end.
            if (w->ADOD_EquipmentCurtain()->recNo() != listed() - 1)
                throw std::runtime_error("the last row was not reached");
            step(7, QStringLiteral("locate code in root"), locateCode, listed);
            checkLocated();
            step(8, QStringLiteral("root re-sort by name"), sortBy("SheBeiMingCheng"), listed);
            step(9, QStringLiteral("root re-sort by model"), sortBy("XingHaoGuiGe"), listed);
            // The same code again, now under the 型号规格 order (schema step 8's index).
            step(10, QStringLiteral("locate in root by model"), locateCode, listed);
            checkLocated();
            closeRegister();
        }

        printHeader();
        for (const StepResult &s : steps) {
            // The limit depends on the size of the register and is set on a copy, so the gathered
            // steps stay as they were measured.
            StepResult held = s;
            held.limitMs = absoluteLimitMs(instruments);
            print(held);
            // Printed first and judged afterwards, so the table is complete even when an early
            // step misses its goal.
            over = over || !held.ok();
        }
    } catch (const std::exception &e) {
        err(QStringLiteral("register: %1").arg(QString::fromUtf8(e.what())));
        // The same exit code as for a missed goal; the message on the error output tells the two
        // apart.
        return 1;
    }
    // By now the try block has destroyed the shell, and each run has closed its window, so the
    // connection is no longer in use by them.
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
