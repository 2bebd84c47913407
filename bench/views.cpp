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

const char *const ConnName = "bench_views";
const int Runs = 3;

struct Query {
    QString name;
    QString select;    // without ORDER BY: DataSet adds it
    QString orderBy;
    SqlParams params;
};

// The SQL as the shell gets it: every :name replaced by its value as a literal. The values are
// our own dates and integers, never outside text.
QString inlined(const Query &q, Dialect)
{
    QString text = q.select + QStringLiteral(" ORDER BY ") + q.orderBy;
    SqlParams params = q.params;
    // Longest names first, so :D1 is not taken for :D followed by "1".
    std::sort(params.begin(), params.end(), [](const SqlParam &a, const SqlParam &b) { return a.first.size() > b.first.size(); });
    for (const SqlParam &p : params) {
        QString literal;
        if (p.second.typeId() == QMetaType::QDate)
            literal = QLatin1Char('\'') + dbDateText(p.second.toDate()) + QLatin1Char('\'');
        else if (p.second.typeId() == QMetaType::Int || p.second.typeId() == QMetaType::LongLong)
            literal = QString::number(p.second.toLongLong());
        else
            throw std::logic_error("inlined: unexpected parameter type");
        text.replace(p.first, literal);
    }
    return text;
}

std::vector<Query> queries(const QDate &today, int catalogId)
{
    const QString excluded = QStringLiteral("(SheBeiZhuangTai IS NULL OR SheBeiZhuangTai NOT IN ('停用','报废','待报废','丢失','无需再检定'))");
    const QString excludedAcc = QStringLiteral("(SheBeiZhuangTai IS NULL OR SheBeiZhuangTai NOT IN ('报废','待报废','丢失','无需再检定'))");
    const QDate upTo = today.addDays(30);
    auto due = [&](const QString &name, const QString &view, const QString &filter, const QString &column, const QString &order) {
        Query q;
        q.name = name;
        q.select = QStringLiteral("SELECT * FROM %1 WHERE %2 AND %3 <= :%3 AND %3 >= :%4").arg(view, filter, column, column + QLatin1Char('1'));
        q.orderBy = order;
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

class Shell {
public:
    explicit Shell(const Target &t) : m_target(t)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // The same planner setting as our connection (Db::open turns JIT off).
        if (t.dialect == Dialect::Postgres)
            m_env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c jit=off"));
    }

    // Wall time in ms of one shell run of `sql` with its output thrown away.
    double time(const QString &sql) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(program(), arguments(sql));
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error(QStringLiteral("%1 failed: %2").arg(program(), QString::fromUtf8(p.readAllStandardError())).toStdString());
        const double ms = t.nsecsElapsed() / 1e6;
        const QByteArray e = p.readAllStandardError();
        if (!e.trimmed().isEmpty())
            throw std::runtime_error(QStringLiteral("%1: %2").arg(program(), QString::fromUtf8(e)).toStdString());
        return ms;
    }

    // The first value the shell prints for `sql` (untimed checks).
    QString value(const QString &sql) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(program(), arguments(sql));
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw std::runtime_error(QStringLiteral("%1 failed: %2").arg(program(), QString::fromUtf8(p.readAllStandardError())).toStdString());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private:
    QString program() const { return m_target.dialect == Dialect::Sqlite ? QStringLiteral("sqlite3") : QStringLiteral("psql"); }
    QStringList arguments(const QString &sql) const
    {
        if (m_target.dialect == Dialect::Sqlite)
            return {QStringLiteral("-batch"), m_target.sqliteFile, sql};
        return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), m_target.pgConnInfo,
                QStringLiteral("-c"), sql};
    }

    Target m_target;
    QProcessEnvironment m_env;
};

template <typename F> double bestOf(F run)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < Runs; ++i)
        best = std::min(best, run());
    return best;
}

void usage()
{
    err(QStringLiteral("usage: bench/views (--sqlite FILE | --pg CONNINFO) [--catalog ID]\n"
                       "  Times the four due reminders and the register's list of one category (default: the\n"
                       "  category with the most instruments), best of %1 runs, through DataSet and through the\n"
                       "  sqlite3 / psql shell (less the shell's start-up); the last line is the worst ratio.").arg(Runs));
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Target target;
    bool given = false;
    int catalogId = -1;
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
            } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
                usage();
                return 0;
            } else {
                throw std::invalid_argument("unknown argument " + a.toStdString());
            }
        }
        requireExistingTarget(target, given);
    } catch (const std::exception &e) {
        err(QStringLiteral("views: %1").arg(QString::fromUtf8(e.what())));
        usage();
        return 2;
    }

    try {
        const QString conn = QString::fromLatin1(ConnName);
        QSqlDatabase db = Db::open(bench::spec(target), conn, false);
        const Dialect dialect = Db::dialect(db);
        if (catalogId < 0) {
            const QVariant v = Sql::scalar(QStringLiteral("SELECT CatalogID FROM D_YiQiSheBei WHERE CatalogID IS NOT NULL "
                                                          "GROUP BY CatalogID ORDER BY COUNT(*) DESC, CatalogID LIMIT 1"), {}, db);
            if (!v.isValid())
                throw std::runtime_error("the register is empty");
            catalogId = v.toInt();
        }
        const QDate today = QDate::currentDate();
        const Shell shell(target);
        const double start = bestOf([&] { return shell.time(QStringLiteral("select 1")); });
        out(QStringLiteral("%1, today %2, category %3, shell start-up %4 ms (subtracted)")
                .arg(dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(today.toString(Qt::ISODate)).arg(catalogId).arg(start, 0, 'f', 1));
        out(QStringLiteral("%1 %2 %3 %4 %5").arg(QStringLiteral("query"), -20).arg(QStringLiteral("rows"), 7)
                .arg(QStringLiteral("ours ms"), 10).arg(QStringLiteral("shell ms"), 10).arg(QStringLiteral("ratio"), 7));

        double worst = 0;
        for (const Query &q : queries(today, catalogId)) {
            int rows = -1;
            const double ours = bestOf([&] {
                DataSet ds(conn);
                ds.setSql(q.select);
                ds.setParams(q.params);
                ds.setOrderBy(q.orderBy);
                QElapsedTimer t;
                t.start();
                ds.open();
                const double ms = t.nsecsElapsed() / 1e6;
                rows = ds.recordCount();
                return ms;
            });
            const QString literal = inlined(q, dialect);
            const double shellMs = std::max(0.0, bestOf([&] { return shell.time(literal); }) - start);
            const QString shellRows = shell.value(QStringLiteral("SELECT count(*) FROM (%1) x").arg(literal));
            if (shellRows != QString::number(rows))
                err(QStringLiteral("views: %1: %2 rows through DataSet, %3 through the shell").arg(q.name).arg(rows).arg(shellRows));
            // Below a tenth of a millisecond the shell's time is noise of its start-up.
            const double ratio = ours / std::max(shellMs, 0.1);
            worst = std::max(worst, ratio);
            out(QStringLiteral("%1 %2 %3 %4 %5").arg(q.name, -20).arg(rows, 7).arg(ours, 10, 'f', 1)
                    .arg(shellMs, 10, 'f', 1).arg(ratio, 7, 'f', 2));
        }
        out(QStringLiteral("ratio %1").arg(worst, 0, 'f', 2));
    } catch (const std::exception &e) {
        err(QStringLiteral("views: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Db::close(QString::fromLatin1(ConnName));
    return 0;
}
