// bench/standards: times the standards register window on a large register, on a fresh window
// each run: opening it from the menu (tree and the list of the first category), clicking the root,
// re-sorting by 标准号 both ways, locating a standard, clicking a category. With --certificates the
// certificates register instead: opening it from the menu (the root, every certificate), clicking
// a category, clicking the root, locating a certificate. Beside each step, the SELECTs the window
// ran in that step, replayed with their values in one warm sqlite3 / psql session.
#include "BenchDb.h"
#include "common/Base_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "core/AppDirs.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "certificates/TaiZhang_ZhengShuManage_Frm.h"
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include "widgets/DataGrid.h"
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>

using namespace bench;

namespace {

// Opens the window through the menu's entry point with an empty parameter pack, then calls
// settle() before fetching the pointer, so the work that opening sets off falls inside the step
// that calls this.
TTaiZhang_BiaoZhunManage_Form *openRegister()
{
    OpenStandardRegister(TParaPack{});
    settle();
    return StandardRegister();
}

// Certificate counterpart of openRegister(), with the same open, settle, fetch order.
TTaiZhang_ZhengShuManage_Form *openCertificates()
{
    OpenCertificateRegister(TParaPack{});
    settle();
    return CertificateRegister();
}

void usage()
{
    err(QStringLiteral("usage: bench/standards (--sqlite FILE | --pg CONNINFO) [--certificates] [--catalog ID] [--runs N]\n"
                       "  Times, best of N (3) runs, the standards register (seed it with bench/seed --standards):\n"
                       "  open, click the root, re-sort by 标准号 ascending and descending, locate the highest id's\n"
                       "  standard there, click the category ID (default: the last one); beside each step its SELECTs\n"
                       "  in a warm sqlite3 / psql session. With --certificates (seed with bench/seed --certificates):\n"
                       "  open (the root), click the category, click the root, locate the highest id's certificate.\n"
                       "  Exits 1 when a step misses its goal."));
}

}

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, because Qt picks its platform plugin
    // there. A value already in the environment wins, so the run can still be watched on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    // -1 stands for "not given", which is why the parser below refuses negative ids.
    int catalogId = -1;
    bool certificates = false;
    // Returns true when the argument was consumed, and moves i past the value when there is one. A
    // trailing --catalog without a value falls through to false, while "--catalog abc" or
    // "--catalog -3" throws.
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--certificates")) {
            certificates = true;
            return true;
        }
        if (args.at(i) == QLatin1String("--catalog") && i + 1 < args.size()) {
            bool ok = false;
            catalogId = args.at(++i).toInt(&ok);
            if (!ok || catalogId < 0)
                throw std::invalid_argument("--catalog: not a category id");
            return true;
        }
        return false;
    };
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("standards"), target, option, usage);
    // A negative code means carry on; 0 or above ends the program with that code before any
    // database is opened.
    if (exitCode >= 0)
        return exitCode;

    // Declared outside the try block because the final return reads it.
    bool over = false;
    try {
        // The temporary directory lives as long as the try block and is deleted on leaving it,
        // also when an exception is thrown.
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        const QString table = certificates ? QStringLiteral("D_ZhengShuInfo") : QStringLiteral("D_BiaoZhunInfo");
        const QString keyField = certificates ? QStringLiteral("ZhengShuID") : QStringLiteral("BiaoZhunID");
        // Taken from the register's own table rather than from a list of categories, so the
        // default category holds at least one record.
        if (catalogId < 0)
            catalogId = Sql::scalar(QStringLiteral("SELECT MAX(CatalogID) FROM ") + table).toInt();
        // Counts the rows of whichever table was chosen, certificates included; the time limit
        // further down depends on it.
        const int standards = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
        const int key = Sql::scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyField, table)).toInt();
        out(QStringLiteral("%1, %2 %3, category %4, best of %5")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(standards).arg(certificates ? QStringLiteral("certificates") : QStringLiteral("standards")).arg(catalogId).arg(runs()));

        WarmShell shell(target);
        QList<StepResult> steps;
        // The first run appends one entry per step, so it must use the indexes in order from 0;
        // later runs hand the same entry to timeRun again. settle() sits inside the timed action
        // so that queued work counts too, and rows() is read only after it.
        auto step = [&](int index, const QString &name, const std::function<void()> &act, const std::function<int()> &rows) {
            if (steps.size() <= index)
                steps.append(StepResult{name});
            timeRun(shell, steps[index], [&] {
                act();
                settle();
                return rows();
            });
        };
        for (int run = 0; run < runs() && certificates; ++run) {
            // Captured by reference: listed() is defined while this is still null and sees the
            // window once step 0 has assigned it.
            TTaiZhang_ZhengShuManage_Form *w = nullptr;
            auto listed = [&] { return w->list()->recordCount(); };
            step(0, QStringLiteral("open register"), [&] { w = openCertificates(); }, [&] { return w ? listed() : 0; });
            QTreeWidget *tree = w->categoryPane()->tree();
            // The category comes before the root here because the window opens on the root, and
            // setting a tree's current item to the one it already has signals no change.
            step(1, QStringLiteral("click category"), [&] {
                if (!TTreeUtils::SelectNodeById(tree, catalogId))
                    throw std::runtime_error("no such category in the tree");
            }, listed);
            step(2, QStringLiteral("click root"), [&] { tree->setCurrentItem(tree->topLevelItem(0)); }, listed);
            // Follows the click on the root because the highest id need not belong to catalogId;
            // the two are looked up independently.
            step(3, QStringLiteral("locate certificate"), [&] { w->list()->locate(keyField, key); }, listed);
            // Checked outside the timed step, so a locate that lands elsewhere ends the benchmark
            // instead of passing as a fast result.
            if (w->list()->value(keyField).toInt() != key)
                throw std::runtime_error("the certificate was not found");
            // Done outside step(), so closing the window is not timed and the next run opens a
            // fresh one.
            MdiChild::free(w);
            settle();
        }
        for (int run = 0; run < runs() && !certificates; ++run) {
            TTaiZhang_BiaoZhunManage_Form *w = nullptr;
            auto listed = [&] { return w->list()->recordCount(); };
            step(0, QStringLiteral("open register"), [&] { w = openRegister(); }, [&] { return w ? listed() : 0; });
            QTreeWidget *tree = w->categoryPane()->tree();
            // This window opens on its first category, so selecting the root is a real change and
            // can come first.
            step(1, QStringLiteral("click root"), [&] { tree->setCurrentItem(tree->topLevelItem(0)); }, listed);
            QHeaderView *h = w->grid()->view()->horizontalHeader();
            const int col = w->grid()->model()->columnOf(QStringLiteral("BiaoZhunBianHao"));
            // Emits the header's signal directly, with no mouse event. The next step sends the
            // same column again to reverse the order, so these two must stay adjacent and in this
            // sequence.
            step(2, QStringLiteral("re-sort 标准号 up"), [&] { emit h->sectionClicked(col); }, listed);
            step(3, QStringLiteral("re-sort 标准号 down"), [&] { emit h->sectionClicked(col); }, listed);
            // Runs on the root's list in the descending order left by the step before, so moving
            // it changes what is measured.
            step(4, QStringLiteral("locate standard"), [&] { w->list()->locate(QStringLiteral("BiaoZhunID"), key); }, listed);
            if (w->list()->value(QStringLiteral("BiaoZhunID")).toInt() != key)
                throw std::runtime_error("the standard was not found");
            // Comes last because it narrows the list, which might then lack the standard that
            // locate looks for.
            step(5, QStringLiteral("click category"), [&] {
                if (!TTreeUtils::SelectNodeById(tree, catalogId))
                    throw std::runtime_error("no such category in the tree");
            }, listed);
            MdiChild::free(w);
            settle();
        }
        printHeader();
        for (const StepResult &s : steps) {
            StepResult held = s;
            // The limit depends on register size, not on the step: 10000 rows still get 300 ms,
            // 10001 get 1000 ms. It is set on a copy because the loop variable is const.
            held.limitMs = standards > 10000 ? 1000 : 300;
            print(held);
            // Accumulates instead of stopping, so every step is printed even after one has missed
            // its limit.
            over = over || !held.ok();
        }
    } catch (const std::exception &e) {
        // Exit code 1 is shared with a missed goal; the message on the error output tells them
        // apart. An exception during the runs skips the results table.
        err(QStringLiteral("standards: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
