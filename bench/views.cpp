// bench/views: times the login reminder chain and the register's category list through our data
// layer (DataSet::open, rows in memory) beside the same SELECT run by the database's own shell.
#include "BenchDb.h"
#include "core/DateRules.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <vector>

using namespace bench;

namespace {

// Db::open registers the connection under this name, and each DataSet in main is given the same
// name to reach it.
const char *const ConnName = "bench_views";

struct Query {
    QString name;
    QString select;    // without ORDER BY: DataSet adds it
    QString orderBy;
    SqlParams params;
};

// Builds the four reminders and then the register list; main runs and prints them in this order.
std::vector<Query> queries(const QDate &today, int catalogId)
{
    // The IS NULL test is needed because NULL NOT IN (...) yields NULL in SQL, which would drop
    // instruments that have no state.
    const QString excluded = QStringLiteral("(SheBeiZhuangTai IS NULL OR SheBeiZhuangTai NOT IN ('停用','报废','待报废','丢失','无需再检定'))");
    // Unlike the filter above, this one lets 停用 through, so accessories in that state still count
    // as due.
    const QString excludedAcc = QStringLiteral("(SheBeiZhuangTai IS NULL OR SheBeiZhuangTai NOT IN ('报废','待报废','丢失','无需再检定'))");
    // Both ends of the window are included: with today at 1 March, dates from 1 March to 31 March
    // match. Rows without a date fail both comparisons and stay out.
    const QDate upTo = today.addDays(30);
    auto due = [&](const QString &name, const QString &view, const QString &filter, const QString &column, const QString &order) {
        Query q;
        q.name = name;
        // For XiaCiJianDingRiQi the condition becomes XiaCiJianDingRiQi <= :XiaCiJianDingRiQi AND
        // XiaCiJianDingRiQi >= :XiaCiJianDingRiQi1. All four texts go into one arg call, so a
        // percent sign inside an inserted text would not be taken for a placeholder.
        q.select = QStringLiteral("SELECT * FROM %1 WHERE %2 AND %3 <= :%3 AND %3 >= :%4").arg(view, filter, column, column + QLatin1Char('1'));
        q.orderBy = order;
        // The keys must match the placeholders above: the plain column name carries the upper
        // bound, the one ending in 1 carries today.
        q.params = {{QLatin1Char(':') + column, upTo}, {QLatin1Char(':') + column + QStringLiteral("1"), today}};
        return q;
    };
    std::vector<Query> out;
    out.push_back(due(QStringLiteral("due calibration"), QStringLiteral("v_YiQiSheBei"), excluded,
                      QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("SheBeiBianHao")));
    out.push_back(due(QStringLiteral("due interim check"), QStringLiteral("v_YiQiSheBei"), excluded,
                      QStringLiteral("XiaCiHeChaRiQi"), QStringLiteral("SheBeiBianHao")));
    out.push_back(due(QStringLiteral("due accessory"), QStringLiteral("v_FuJian"), excludedAcc,
                      QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("SheBeiBianHao, XuHao")));
    out.push_back(due(QStringLiteral("due maintenance"), QStringLiteral("v_YiQiSheBei"), excluded,
                      QStringLiteral("XiaCiBaoYangRiQi"), QStringLiteral("SheBeiBianHao")));
    Query list;
    list.name = QStringLiteral("register list");
    // The grid's visible columns; never the picture or the memo.
    list.select = QStringLiteral("SELECT BianHao, SheBeiBianHao, SheBeiMingCheng, XingHaoGuiGe, ChuChangBianHao, ShiYouBuMen, "
                                 "SheBeiZhuangTai, JianDingRiQi, XiaCiJianDingRiQi, JianDingZhouQi, GuZiBianHao, "
                                 "CunFanWeiZi, ShengChanChangJia, CatalogID FROM D_YiQiSheBei WHERE CatalogID = :CatalogID");
    list.orderBy = QStringLiteral("SheBeiBianHao");
    list.params = {{QStringLiteral(":CatalogID"), catalogId}};
    out.push_back(list);
    return out;
}

template <typename F> double bestOf(F run)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs(); ++i)
        best = std::min(best, run());
    return best;
}

void usage()
{
    err(QStringLiteral("usage: bench/views (--sqlite FILE | --pg CONNINFO) [--catalog ID] [--runs N]\n"
                       "  Times the four due reminders and the register's list of one category (default: the\n"
                       "  category with the most instruments), best of %1 runs, through DataSet and, beside it, the\n"
                       "  SELECTs DataSet ran in one warm sqlite3 / psql session; the last line is the worst ratio.").arg(runs()));
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Target target;
    // -1 means that no category was given; option refuses negative numbers, so a user can't enter
    // this value.
    int catalogId = -1;
    // Called with i at an argument the shared parser hands over. It returns true once it has taken
    // the option, leaving i on the value, and false for anything else, including --catalog with
    // nothing after it.
    const auto option = [&](const QStringList &args, int &i) {
        if (args.at(i) == QLatin1String("--catalog") && i + 1 < args.size()) {
            bool ok = false;
            catalogId = args.at(++i).toInt(&ok);
            if (!ok || catalogId < 0)
                throw std::invalid_argument("--catalog: not a category id");
            return true;
        }
        return false;
    };
    // A result of zero or more is the exit code to finish with; a negative one means the arguments
    // were read and the run goes on.
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("views"), target, option, usage);
    if (exitCode >= 0)
        return exitCode;

    try {
        const QString conn = QString::fromLatin1(ConnName);
        QSqlDatabase db = Db::open(bench::spec(target), conn, false);
        const Dialect dialect = Db::dialect(db);
        if (catalogId < 0) {
            // Picks the category with the most instruments, and the lowest id among equals, so
            // that repeated runs on the same data time the same list. Rows without a category are
            // left out of the count.
            const QVariant v = Sql::scalar(QStringLiteral("SELECT CatalogID FROM D_YiQiSheBei WHERE CatalogID IS NOT NULL "
                                                          "GROUP BY CatalogID ORDER BY COUNT(*) DESC, CatalogID LIMIT 1"), {}, db);
            // No row comes back when the table is empty or when none of its rows has a category;
            // either way the catch below ends the run with exit code 1.
            if (!v.isValid())
                throw std::runtime_error("the register is empty");
            catalogId = v.toInt();
        }
        const QDate today = QDate::currentDate();
        // One shell serves all the queries and runs, so its start is not paid again for each
        // measurement.
        WarmShell shell(target);
        out(QStringLiteral("%1, today %2, category %3")
                .arg(dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(today.toString(Qt::ISODate)).arg(catalogId));
        printHeader();

        double worst = 0;
        bool over = false;
        for (const Query &q : queries(today, catalogId)) {
            StepResult r{q.name};
            for (int run = 0; run < runs(); ++run) {
                // A new DataSet for each run keeps rows loaded by an earlier one from shortening
                // the next. Its setup stays outside the timed callback, which covers only open and
                // the row count.
                DataSet ds(conn);
                ds.setSql(q.select);
                ds.setParams(q.params);
                ds.setOrderBy(q.orderBy);
                // r gathers the figures of all the runs of this query; the row count is what the
                // callback gives back to timeRun.
                timeRun(shell, r, [&] {
                    ds.open();
                    return ds.recordCount();
                });
            }
            worst = std::max(worst, r.ratio());
            // Once set, over stays set, so one slow query is enough for the message after the
            // loop. It doesn't change the exit code, which remains 0.
            over = over || !r.withinGoal();
            print(r);
        }
        if (over)
            err(QStringLiteral("views: a query missed its goal"));
        // Printed last, as the usage text promises, so the worst ratio can be taken from the final
        // line of output.
        out(QStringLiteral("ratio %1").arg(worst, 0, 'f', 2));
    } catch (const std::exception &e) {
        err(QStringLiteral("views: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(ConnName));
    return 0;
}
