#include "reminders/WakenRules.h"
#include "core/DateRules.h"
#include <QHash>
#include <QVector>
#include <cmath>
#include <stdexcept>

namespace Waken {

namespace {

// Where the fast form looks for candidates: the records whose date, plus the owner's cycle,
// gives the kind's next-due date.
struct RecordSource {
    QString records;       // detail table
    QString dateColumn;    // its date
    QString owner;         // the table holding the cycle
    QString ownerJoin;     // records c joined to owner o
    QString cycleColumn;   // the owner's cycle in months
    QString candidate;     // the column of the candidates, matched to the view's key
    QString newer;         // a record c2 that the view takes before record c
    bool minusOneDay;
};

const RecordSource &sourceOf(int kind)
{
    static const RecordSource s[KindCount] = {
        {QStringLiteral("C_JianDingRiQi"), QStringLiteral("JianDingRiQi"), QStringLiteral("D_YiQiSheBei"),
         QStringLiteral("o.BianHao = c.SBBH"), QStringLiteral("JianDingZhouQi"), QStringLiteral("c.SBBH"),
         QStringLiteral("c2.SBBH = c.SBBH AND c2.BianHao > c.BianHao"), true},
        {QStringLiteral("C_HeChaJiLu"), QStringLiteral("HeChaRiQi"), QStringLiteral("D_YiQiSheBei"),
         QStringLiteral("o.BianHao = c.SBBH"), QStringLiteral("HeChaZhouQi"), QStringLiteral("c.SBBH"),
         QStringLiteral("c2.SBBH = c.SBBH AND c2.HeChaRiQi > c.HeChaRiQi"), false},
        {QStringLiteral("C_F_JianDingRiQi"), QStringLiteral("JianDingRiQi"), QStringLiteral("C_FuJian"),
         QStringLiteral("o.BianHao = c.FJBH"), QStringLiteral("JianDingZhouQi"), QStringLiteral("o.SBBH"),
         QStringLiteral("c2.FJBH = c.FJBH AND c2.BianHao > c.BianHao"), false},
        {QStringLiteral("C_BaoYangJiLu"), QStringLiteral("BaoYangRiQi"), QStringLiteral("D_YiQiSheBei"),
         QStringLiteral("o.BianHao = c.SBBH"), QStringLiteral("BaoYangZhouQi"), QStringLiteral("c.SBBH"),
         QStringLiteral("c2.SBBH = c.SBBH AND c2.BianHao > c.BianHao"), false},
    };
    return s[kind];
}

// Above this many different cycles the prefilter would cost more than it saves.
const int MaxCycleArms = 100;

// Distinct cycles of one owner column; ok false when one of them is not a whole number of months
// or there are too many to be worth the prefilter.
struct Cycles {
    bool ok = true;
    QVector<int> values;
    void add(const QVariant &v)
    {
        if (!ok || v.isNull())
            return;
        bool isNumber = false;
        const double d = v.toDouble(&isNumber);
        if (!isNumber || d != std::floor(d) || std::fabs(d) > 100000) {
            ok = false;
            return;
        }
        if (!values.contains(int(d)))
            values << int(d);
        if (values.size() > MaxCycleArms)
            ok = false;
    }
};

}

struct CycleCache::Store {
    QString connection;
    QHash<QString, Cycles> byColumn;   // "owner.column"
};

namespace {

thread_local CycleCache::Store *t_store = nullptr;

// Reads the cycles of every kind kept in the owner table at once (one scan of the table).
void readCycles(const QString &owner, QSqlDatabase db, QHash<QString, Cycles> &into)
{
    QStringList cols;
    for (int k = 0; k < KindCount; ++k)
        if (sourceOf(k).owner == owner && !cols.contains(sourceOf(k).cycleColumn))
            cols << sourceOf(k).cycleColumn;
    QVector<Cycles> found(cols.size());
    Sql q(db);
    q.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), owner));
    while (q.next())
        for (int i = 0; i < cols.size(); ++i)
            found[i].add(q.value(i));
    for (int i = 0; i < cols.size(); ++i)
        into.insert(owner + QLatin1Char('.') + cols.at(i), found.at(i));
}

Cycles cyclesInUse(const RecordSource &src, QSqlDatabase db)
{
    const QString key = src.owner + QLatin1Char('.') + src.cycleColumn;
    if (t_store && t_store->connection == db.connectionName()) {
        if (!t_store->byColumn.contains(key))
            readCycles(src.owner, db, t_store->byColumn);
        return t_store->byColumn.value(key);
    }
    Cycles c;
    Sql q(db);
    q.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(src.cycleColumn, src.owner));
    while (q.next() && c.ok)
        c.add(q.value(0));
    return c;
}

}

const KindInfo &kindInfo(int kind)
{
    static const QStringList instrument = {QStringLiteral("停用"), QStringLiteral("报废"), QStringLiteral("待报废"),
                                           QStringLiteral("丢失"), QStringLiteral("无需再检定")};
    // Accessories of a stopped instrument are still reminded.
    static const QStringList accessory = {QStringLiteral("报废"), QStringLiteral("待报废"), QStringLiteral("丢失"),
                                          QStringLiteral("无需再检定")};
    static const KindInfo k[KindCount] = {
        {QStringLiteral("v_YiQiSheBei"), QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("SheBeiBianHao NULLS FIRST"),
         QStringLiteral("BianHao"), 0, instrument},
        {QStringLiteral("v_YiQiSheBei"), QStringLiteral("XiaCiHeChaRiQi"), QStringLiteral("SheBeiBianHao NULLS FIRST"),
         QStringLiteral("BianHao"), 4, instrument},
        {QStringLiteral("v_FuJian"), QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("SheBeiBianHao NULLS FIRST, XuHao"),
         QStringLiteral("SBBH"), 6, accessory},
        {QStringLiteral("v_YiQiSheBei"), QStringLiteral("XiaCiBaoYangRiQi"), QStringLiteral("SheBeiBianHao NULLS FIRST"),
         QStringLiteral("BianHao"), 3, instrument},
    };
    if (kind < 0 || kind >= KindCount)
        throw std::out_of_range("reminder kind out of range");
    return k[kind];
}

int ReadWakeDays(QSqlDatabase db)
{
    Sql q(db);
    q.exec(QStringLiteral("SELECT WakeDays FROM S_WakenConfig ORDER BY ID LIMIT 1"));
    if (!q.next() || q.value(0).isNull())
        return DefaultDays;
    return q.value(0).toInt();
}

QString DueQuery::select(const QString &columns) const
{
    return QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + from;
}

QString DueQuery::exists() const
{
    return QStringLiteral("SELECT 1 ") + from + QStringLiteral(" LIMIT 1");
}

DateWindow recordWindow(int cycleMonths, bool minusOneDay, const QDate &first, const QDate &last)
{
    // g(x) = x + c months (clamped at the month's end) keeps the order of dates, so the record
    // dates x with first <= g(x) - m <= last form one range. Its ends lie within a few days of
    // first + m - c months and last + m - c months (clamping moves a date back by 3 days at most).
    const int m = minusOneDay ? 1 : 0;
    const QDate lowDue = first.addDays(m), highDue = last.addDays(m);
    auto g = [cycleMonths](const QDate &x) { return addMonthsClamped(x, cycleMonths); };
    DateWindow w;
    w.from = addMonthsClamped(lowDue, -cycleMonths).addDays(-4);
    for (int i = 0; i < 16 && g(w.from) < lowDue; ++i)
        w.from = w.from.addDays(1);
    w.to = addMonthsClamped(highDue, -cycleMonths).addDays(4);
    for (int i = 0; i < 16 && g(w.to) > highDue; ++i)
        w.to = w.to.addDays(-1);
    return w;   // from > to: no date gives a due date in the range
}

DueQuery WakenDueQuery(int kind, int days, const QDate &today, Form form, QSqlDatabase db)
{
    const KindInfo &k = kindInfo(kind);
    DueQuery q;
    QStringList states;
    for (int i = 0; i < k.excludedStates.size(); ++i) {
        const QString name = QStringLiteral(":st%1").arg(i);
        states << name;
        q.params.push_back({name, k.excludedStates.at(i)});
    }
    const QString upper = QLatin1Char(':') + k.dueColumn;
    const QString lower = upper + QLatin1Char('1');
    // Whole days: up to the end of today + N, from the start of today.
    q.from = QStringLiteral("FROM %1 WHERE (SheBeiZhuangTai IS NULL OR SheBeiZhuangTai NOT IN (%2)) AND %3 < %4")
                 .arg(k.view, states.join(QStringLiteral(", ")), k.dueColumn, upper);
    q.params.push_back({upper, today.addDays(qint64(days) + 1)});
    if (days != 0) {
        q.from += QStringLiteral(" AND %1 >= %2").arg(k.dueColumn, lower);
        q.params.push_back({lower, today});
    }
    if (form == Form::ViewOnly)
        return q;
    if (Db::isKnownTable(QStringLiteral("NextDueDate"), db)) {
        // The kind's due dates are kept indexed: the candidates are the rows in the bounds. The
        // view's own conditions above still decide.
        QString keys = QStringLiteral("SELECT %1 FROM NextDueDate WHERE Kind = %2 AND DueDate < %3")
                           .arg(kind == FuJian ? QStringLiteral("SBBH") : QStringLiteral("OwnerKey"))
                           .arg(kind)
                           .arg(QStringLiteral(":DueTo"));
        q.params.push_back({QStringLiteral(":DueTo"), today.addDays(qint64(days) + 1)});
        if (days != 0) {
            keys += QStringLiteral(" AND DueDate >= :DueFrom");
            q.params.push_back({QStringLiteral(":DueFrom"), today});
        }
        // PostgreSQL plans IN (subquery) after the view's joins; an array of keys goes to the
        // instrument's primary key first.
        if (Db::isPostgres(db))
            q.from += QStringLiteral(" AND %1 = ANY(ARRAY(%2))").arg(k.keyColumn, keys);
        else
            q.from += QStringLiteral(" AND %1 IN (%2)").arg(k.keyColumn, keys);
        return q;
    }
    // A database without the kept dates (opened as it is, not upgraded): the record dates'
    // indexes find the candidates.
    if (days <= 0)
        return q;

    const RecordSource &src = sourceOf(kind);
    const Cycles found = cyclesInUse(src, db);
    if (!found.ok)
        return q;
    const QVector<int> &cycles = found.values;
    QStringList arms;
    for (int i = 0; i < cycles.size(); ++i) {
        const DateWindow w = recordWindow(cycles.at(i), src.minusOneDay, today, today.addDays(qint64(days)));
        if (w.from > w.to)
            continue;
        const QString c = QStringLiteral(":k%1").arg(i), a = QStringLiteral(":a%1").arg(i), b = QStringLiteral(":b%1").arg(i);
        arms << QStringLiteral("(o.%1 = %2 AND c.%3 >= %4 AND c.%3 < %5)").arg(src.cycleColumn, c, src.dateColumn, a, b);
        q.params.push_back({c, cycles.at(i)});
        q.params.push_back({a, w.from});
        q.params.push_back({b, w.to.addDays(1)});
    }
    if (arms.isEmpty()) {
        q.from += QStringLiteral(" AND 1 = 0");   // no cycle in use gives a due date in the range
        return q;
    }
    // Only the record the view takes counts (the highest key; for interim checks the latest date):
    // a record with a newer one is never the one that makes the instrument due.
    const QString candidates = QStringLiteral("SELECT %1 FROM %2 c JOIN %3 o ON %4 WHERE (%5) "
                                              "AND NOT EXISTS (SELECT 1 FROM %2 c2 WHERE %6)")
                                   .arg(src.candidate, src.records, src.owner, src.ownerJoin,
                                        arms.join(QStringLiteral(" OR ")), src.newer);
    // PostgreSQL plans IN (subquery) after the view's joins; an array of keys goes to the
    // instrument's primary key first.
    if (Db::isPostgres(db))
        q.from += QStringLiteral(" AND %1 = ANY(ARRAY(%2))").arg(k.keyColumn, candidates);
    else
        q.from += QStringLiteral(" AND %1 IN (%2)").arg(k.keyColumn, candidates);
    return q;
}

bool HasDueRows(int kind, int days, const QDate &today, QSqlDatabase db)
{
    const DueQuery q = WakenDueQuery(kind, days, today, Form::Fast, db);
    Sql s(db);
    s.exec(q.exists(), q.params);
    return s.next();
}

CycleCache::CycleCache(QSqlDatabase db) : m_previous(t_store)
{
    t_store = new Store{db.connectionName(), {}};
}

CycleCache::~CycleCache()
{
    delete t_store;
    t_store = m_previous;
}

}
