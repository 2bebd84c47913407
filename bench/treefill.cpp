// bench/treefill: seeds N categories (default 10,000) into J_YiQiType of a temporary SQLite
// database and times the category tree fill (TTreeFill: read, build, hand to the view), best of
// a few runs, and the windows' expandAll after it; for comparison, a fill with one SELECT per node.
#include "BenchDb.h"
#include "common/TreeUtils.h"
#include "data/Db.h"
#include "data/Sql.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <limits>

using namespace bench;

namespace {

// main passes this name to both Db::open and Db::close, so the two calls must go on sharing it.
const char *const ConnName = "bench_treefill";

// The three field names match the columns that seed fills in J_YiQiType, so a change to one side
// needs the other.
TTreeFieldPack registerPack()
{
    TTreeFieldPack p;
    p.IdField = QStringLiteral("ID");
    p.ParentField = QStringLiteral("ParentID");
    p.NameField = QStringLiteral("Name");
    p.RootCaption = QStringLiteral("仪器类别");
    p.RootImageIndex = p.RootSelectedIndex = 2;
    p.NodeImageIndex = 5;
    p.NodeSelectedIndex = 6;
    return p;
}

// Ten top categories, ten below each, and so on: id i hangs below (i - 1) / 10.
void seed(QSqlDatabase db, int nodes)
{
    // A single transaction spans all the inserts; without it SQLite would commit each row on its
    // own, and seeding would take far longer.
    Transaction t(db);
    Sql q(db);
    // Ids start at 1 because 0 stands for the root. Integer division gives ids 1 to 10 the parent
    // 0, ids 11 to 20 the parent 1, and id 10000 the parent 999. A parent's id is always lower
    // than its child's, so there are no cycles and no orphans.
    for (int i = 1; i <= nodes; ++i)
        q.exec(QStringLiteral("INSERT INTO J_YiQiType (ID, ParentID, Name, YeZi) VALUES (:i, :p, :n, 0)"),
               {{QStringLiteral(":i"), i}, {QStringLiteral(":p"), (i - 1) / 10}, {QStringLiteral(":n"), QStringLiteral("类别%1").arg(i)}});
    t.commit();
}

// One SELECT per node, depth first, for comparison.
int fillPerNode(QTreeWidget &view, QSqlDatabase db)
{
    view.clear();
    // The root joins the view only after the recursion ends, so the view isn't told of each child
    // as it is added.
    auto *root = new QTreeWidgetItem(QStringList(QStringLiteral("仪器类别")));
    int n = 0;
    std::function<void(QTreeWidgetItem *, int)> fill = [&](QTreeWidgetItem *node, int id) {
        // Each level of the recursion needs its own query object, because the caller is still
        // stepping through its rows when the child level runs its SELECT.
        Sql q(db);
        q.exec(QStringLiteral("SELECT ID, Name FROM J_YiQiType WHERE ParentID = :p"), {{QStringLiteral(":p"), id}});
        while (q.next()) {
            auto *item = new QTreeWidgetItem(QStringList(q.value(1).toString()));
            node->addChild(item);
            ++n;
            // Leaves are queried too, so N categories cost N + 1 SELECTs: 10,001 for the default
            // 10,000.
            fill(item, q.value(0).toInt());
        }
    };
    fill(root, 0);
    view.addTopLevelItem(root);
    return n;
}

// The smallest time is the one least disturbed by other work on the machine. With runs below 1 the
// result would be the largest double, which main rules out when it checks the arguments.
double bestOf(int runs, const std::function<double()> &f)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, f());
    return best;
}

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

}

int main(int argc, char **argv)
{
    // This has to happen before QApplication is constructed, since that is when Qt picks its
    // platform plugin. A platform already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int nodes = 10000;
    int runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = false;
        if (args.at(i) == QLatin1String("--nodes") && i + 1 < args.size()) {
            nodes = args.at(++i).toInt(&ok);
        } else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = args.at(++i).toInt(&ok);
        } else {
            err(QStringLiteral("usage: bench/treefill [--nodes N] [--runs R]\n"
                               "  Seeds N categories in a temporary SQLite database and times the tree fill, best of R."));
            return args.at(i) == QLatin1String("-h") || args.at(i) == QLatin1String("--help") ? 0 : 2;
        }
        // By now i points at the value, so the option's name is at i - 1.
        if (!ok || nodes < 1 || runs < 1) {
            err(QStringLiteral("treefill: bad number for %1").arg(args.at(i - 1)));
            return 2;
        }
    }

    QTemporaryDir dir;
    try {
        ConnectionSpec s;
        s.sqlitePath = dir.filePath(QStringLiteral("treefill.db"));
        QSqlDatabase db = Db::open(s, QString::fromLatin1(ConnName), true);
        QElapsedTimer t;
        t.start();
        seed(db, nodes);
        out(QStringLiteral("SQLite %1: %2 categories seeded in %3 ms").arg(s.sqlitePath).arg(nodes).arg(msSince(t), 0, 'f', 1));

        QTreeWidget view;
        view.setColumnCount(1);
        view.setHeaderHidden(true);
        view.resize(300, 600);
        view.show();
        int loaded = 0;
        // The constructor does the whole fill, so the clock is read right after it, before
        // LoadedCount and the destructor of f.
        const double fill = bestOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            TTreeFill f(&view, registerPack(), QStringLiteral("J_YiQiType"), db);
            const double ms = msSince(timer);
            loaded = f.LoadedCount();
            return ms;
        });
        // Collapsing stays outside the timer so that each run starts from a closed tree.
        // processEvents brings the layout and painting that expandAll leaves pending into the
        // measured time. This must come before the per-node runs, which replace the tree.
        const double expand = bestOf(runs, [&] {
            view.collapseAll();
            QElapsedTimer timer;
            timer.start();
            view.expandAll();
            app.processEvents();
            return msSince(timer);
        });
        int perNodeLoaded = 0;
        const double perNode = bestOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            perNodeLoaded = fillPerNode(view, db);
            return msSince(timer);
        });
        // The timings compare like with like only if both fills loaded each seeded row; neither
        // count includes the root.
        if (loaded != nodes || perNodeLoaded != nodes)
            err(QStringLiteral("treefill: %1 loaded by the fill, %2 by one SELECT per node, %3 seeded")
                    .arg(loaded).arg(perNodeLoaded).arg(nodes));
        out(QStringLiteral("fill (one SELECT)        %1 ms  (%2 nodes)").arg(fill, 8, 'f', 1).arg(loaded));
        out(QStringLiteral("expandAll after it       %1 ms").arg(expand, 8, 'f', 1));
        out(QStringLiteral("one SELECT per node      %1 ms").arg(perNode, 8, 'f', 1));
    } catch (const std::exception &e) {
        err(QStringLiteral("treefill: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(ConnName));
    return 0;
}
