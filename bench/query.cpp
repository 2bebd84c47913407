// bench/query: times the instrument query window on a large register: opening it (lookups and
// the search with no criteria, every instrument listed), re-sorting the result by 仪器名称
// through its sort marker, and a search by 统一编号; each best of 3 on a fresh window. Prints
// the peak memory of the process (VmHWM) with every instrument listed.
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
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

using namespace bench;

namespace {

const int Runs = 3;
const double LimitMs = 1000;
const double LimitMb = 100;

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Peak resident memory of this process in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

TYiQiSheBei_Query_Form *window()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<TYiQiSheBei_Query_Form *>(w))
            return f;
    return nullptr;
}

struct Step {
    QString name;
    double best = std::numeric_limits<double>::max();
    int rows = 0;
};

void usage()
{
    err(QStringLiteral("usage: bench/query (--sqlite FILE | --pg CONNINFO) [--code TEXT]\n"
                       "  Times, best of %1 runs, the instrument query: open (every instrument listed), re-sort by\n"
                       "  仪器名称, search 统一编号 containing TEXT (default 99); prints the peak memory.").arg(Runs));
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    QString code = QStringLiteral("99");
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--code") && i + 1 < args.size()) {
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

        Step open{QStringLiteral("open query")}, sort{QStringLiteral("re-sort by name")}, back{QStringLiteral("re-sort by code")},
            find{QStringLiteral("search code")}, viewSort{QStringLiteral("re-sort by cal date")};
        double listedMb = 0;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer t;
            t.start();
            OpenInstrumentQuery();
            settle();
            open.best = std::min(open.best, ms(t));
            TYiQiSheBei_Query_Form *w = window();
            if (!w)
                throw std::runtime_error("the query window did not open");
            open.rows = w->dataSet()->recordCount();

            QHeaderView *h = w->grid()->view()->horizontalHeader();
            t.restart();
            emit h->sectionClicked(w->grid()->model()->columnOf(QStringLiteral("SheBeiMingCheng")));
            settle();
            sort.best = std::min(sort.best, ms(t));
            sort.rows = w->dataSet()->recordCount();
            // The far end of the list, as a user scrolling to its bottom sees it.
            w->grid()->view()->scrollToBottom();
            settle();
            t.restart();
            emit h->sectionClicked(w->grid()->model()->columnOf(QStringLiteral("SheBeiBianHao")));
            settle();
            back.best = std::min(back.best, ms(t));
            back.rows = w->dataSet()->recordCount();
            listedMb = std::max(listedMb, peakMb());

            // A column only the view computes: the list is ordered through the view's joins.
            t.restart();
            emit h->sectionClicked(w->grid()->model()->columnOf(QStringLiteral("JianDingRiQi")));
            settle();
            viewSort.best = std::min(viewSort.best, ms(t));
            viewSort.rows = w->dataSet()->recordCount();

            w->findChild<QLineEdit *>(QStringLiteral("Ed_SheBeiBianHao"))->setText(code);
            t.restart();
            w->findChild<QPushButton *>(QStringLiteral("RzBt_Query"))->click();
            settle();
            find.best = std::min(find.best, ms(t));
            find.rows = w->dataSet()->recordCount();
            MdiChild::free(w);
            settle();
        }

        out(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("step"), -18).arg(QStringLiteral("rows"), 7)
                .arg(QStringLiteral("ms"), 9).arg(QStringLiteral("limit"), 7));
        for (const Step &s : {open, sort, back, viewSort, find}) {
            const bool ok = s.best < LimitMs;
            over = over || (!ok && s.name != find.name && s.name != viewSort.name);
            out(QStringLiteral("%1 %2 %3 %4").arg(s.name, -18).arg(s.rows, 7).arg(s.best, 9, 'f', 1)
                    .arg(ok ? QStringLiteral("ok") : QStringLiteral("OVER"), 7));
        }
        const bool memOk = listedMb > 0 && listedMb < LimitMb;
        over = over || !memOk;
        out(QStringLiteral("peak memory %1 MB (limit %2 MB) %3").arg(listedMb, 0, 'f', 1).arg(LimitMb, 0, 'f', 0)
                .arg(memOk ? QStringLiteral("ok") : QStringLiteral("OVER")));
    } catch (const std::exception &e) {
        err(QStringLiteral("query: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
