// bench/register: times the instrument register window on a large register: opening it (tree,
// lookups and the list of the first category), clicking a category, re-sorting by a column and
// locating a unified code, each best of 3 on a fresh window, beside the list's SELECT alone
// through the database's own shell.
#include "BenchDb.h"
#include "common/Sys_Functions.h"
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
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

using namespace bench;

namespace {

const int Runs = 3;
const double LimitMs = 1000;

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Lets the window paint what it shows, as a user would see it.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TForm_EquipmentCurtain *openRegister()
{
    TParaPack pack;
    pack.recordKey = -1;
    OpenEquipmentRegister(pack);
    settle();
    return Form_EquipmentCurtain();
}

void closeRegister()
{
    if (TForm_EquipmentCurtain *w = Form_EquipmentCurtain())
        w->freeNow();
    settle();
}

struct Step {
    QString name;
    double best = std::numeric_limits<double>::max();
    int rows = 0;
};

// Wall time of the shell running `sql` with its output thrown away, less its start-up.
double shellMs(const Target &t, const QString &sql)
{
    auto run = [&](const QString &text) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (t.dialect == Dialect::Postgres)
            env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c jit=off"));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer e;
        e.start();
        if (t.dialect == Dialect::Sqlite)
            p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), t.sqliteFile, text});
        else
            p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                                             t.pgConnInfo, QStringLiteral("-c"), text});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw std::runtime_error("shell failed: " + p.readAllStandardError().toStdString());
        return ms(e);
    };
    double start = std::numeric_limits<double>::max(), best = start;
    for (int i = 0; i < Runs; ++i) {
        start = std::min(start, run(QStringLiteral("select 1")));
        best = std::min(best, run(sql));
    }
    return std::max(0.0, best - start);
}

void usage()
{
    err(QStringLiteral("usage: bench/register (--sqlite FILE | --pg CONNINFO) [--catalog ID] [--code CODE]\n"
                       "  Times, best of %1 runs, the instrument register: open, click the category ID (default: the\n"
                       "  one with the most instruments), re-sort by 仪器名称, locate CODE (default: the category's\n"
                       "  highest code), and the same category's list SELECT in the sqlite3 / psql shell.").arg(Runs));
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    bool given = false;
    int catalogId = -1;
    QString code;
    try {
        const QStringList args = app.arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (takeTarget(args, i, target, given))
                continue;
            const QString &a = args.at(i);
            if (a == QLatin1String("--catalog") && i + 1 < args.size()) {
                bool ok = false;
                catalogId = args.at(++i).toInt(&ok);
                if (!ok || catalogId < 0)
                    throw std::invalid_argument("--catalog: not a category id");
            } else if (a == QLatin1String("--code") && i + 1 < args.size()) {
                code = args.at(++i);
            } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
                usage();
                return 0;
            } else {
                throw std::invalid_argument("unknown argument " + a.toStdString());
            }
        }
        requireExistingTarget(target, given);
    } catch (const std::exception &e) {
        err(QStringLiteral("register: %1").arg(QString::fromUtf8(e.what())));
        usage();
        return 2;
    }

    bool over = false;
    try {
        // Logs and temporary files of the windows go to a folder of this run.
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        if (catalogId < 0)
            catalogId = Sql::scalar(QStringLiteral("SELECT CatalogID FROM D_YiQiSheBei WHERE CatalogID IS NOT NULL "
                                                   "GROUP BY CatalogID ORDER BY COUNT(*) DESC, CatalogID LIMIT 1")).toInt();
        if (code.isEmpty())
            code = Sql::scalar(QStringLiteral("SELECT MAX(SheBeiBianHao) FROM D_YiQiSheBei WHERE CatalogID = :c"),
                               {{QStringLiteral(":c"), catalogId}}).toString();
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, %2 instruments, category %3, code %4")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(instruments).arg(catalogId).arg(code));

        Step open{QStringLiteral("open register")}, click{QStringLiteral("click category")},
            sort{QStringLiteral("re-sort by name")}, locate{QStringLiteral("locate code")};
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer t;
            t.start();
            TForm_EquipmentCurtain *w = openRegister();
            open.best = std::min(open.best, ms(t));
            open.rows = w->ADOD_EquipmentCurtain()->recordCount();
            w->RzPageControl()->setCurrentIndex(1);   // the list page, as the user looks at it
            settle();

            t.restart();
            if (!TTreeUtils::SelectNodeById(w->RzTv_Catalog(), catalogId))
                throw std::runtime_error("no such category in the tree");
            settle();
            click.best = std::min(click.best, ms(t));
            click.rows = w->ADOD_EquipmentCurtain()->recordCount();

            QHeaderView *h = w->DBG_List()->view()->horizontalHeader();
            t.restart();
            emit h->sectionClicked(w->DBG_List()->model()->columnOf(QStringLiteral("SheBeiMingCheng")));
            settle();
            sort.best = std::min(sort.best, ms(t));
            sort.rows = w->ADOD_EquipmentCurtain()->recordCount();

            auto *box = w->findChild<QLineEdit *>(QStringLiteral("Edit_Locate"));
            box->setText(code);
            t.restart();
            w->findChild<QPushButton *>(QStringLiteral("RzBt_Locate"))->click();
            settle();
            locate.best = std::min(locate.best, ms(t));
            locate.rows = w->ADOD_EquipmentCurtain()->recordCount();
            if (w->ADOD_EquipmentCurtain()->value(QStringLiteral("SheBeiBianHao")).toString() != code)
                throw std::runtime_error("the code was not found");
            closeRegister();
        }

        // The category's list SELECT alone, for comparison.
        QList<int> ids{catalogId};
        {
            TForm_EquipmentCurtain *w = openRegister();
            ids = TForm_EquipmentCurtain::CollectCatalogIds(
                [&] { TTreeUtils::SelectNodeById(w->RzTv_Catalog(), catalogId); return w->RzTv_Catalog()->currentItem(); }());
            closeRegister();
        }
        const double shell = shellMs(target, EquipmentListSql(ids) + QStringLiteral(" ORDER BY d.SheBeiBianHao"));

        out(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("step"), -18).arg(QStringLiteral("rows"), 7)
                .arg(QStringLiteral("ms"), 9).arg(QStringLiteral("limit"), 7));
        for (const Step &s : {open, click, sort, locate}) {
            const bool ok = s.best < LimitMs;
            over = over || !ok;
            out(QStringLiteral("%1 %2 %3 %4").arg(s.name, -18).arg(s.rows, 7).arg(s.best, 9, 'f', 1)
                    .arg(ok ? QStringLiteral("ok") : QStringLiteral("OVER"), 7));
        }
        out(QStringLiteral("%1 %2 %3").arg(QStringLiteral("shell list SELECT"), -18).arg(click.rows, 7).arg(shell, 9, 'f', 1));
        out(QStringLiteral("click / shell %1").arg(click.best / std::max(shell, 0.1), 0, 'f', 2));
    } catch (const std::exception &e) {
        err(QStringLiteral("register: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
