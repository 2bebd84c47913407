/*
 * Builds the summary windows' SQL text and bound values from a Query, which is fixed per window,
 * and the Criteria of one search. where() is the common base: select() and netValueSelect() put
 * their own column lists before its clause and keep its parameters, so the list, its row count and
 * the depreciation walk cover the same rows. Column and table names are pasted in as they are and
 * must come from code, not from input.
 */
#include "reports/SummaryQueries.h"
#include "data/SqlLike.h"
#include <QDateTime>
#include <QTime>

namespace SummaryQueries {

Statement where(const Query &q, const Criteria &c)
{
    Statement s;
    // The fixed lines have to open with WHERE, since the period and the filter are added with
    // "and".
    s.sql = q.conditions.join(QString());
    if (!q.dateColumn.isEmpty() && c.period) {
        // Whole days: from the first day's start to the start of the day after the last.
        const QString start = QStringLiteral(":") + q.stem + QStringLiteral("_Start");
        const QString end = QStringLiteral(":") + q.stem + QStringLiteral("_End");
        s.sql += QStringLiteral(" and (%1 >= %2) AND (%1 < %3) ").arg(q.dateColumn, start, end);
        s.params.emplace_back(start, QDateTime(c.from, QTime(0, 0)));
        // With 31 December 2024 as the last day the bound is 1 January 2025, 0:00, exclusive, so a
        // record stamped 15:00 on the 31st still counts.
        s.params.emplace_back(end, QDateTime(c.to.addDays(1), QTime(0, 0)));
    }
    // Trimming only decides whether there is a filter; the pattern gets the text with its blanks.
    if (!q.filterColumn.isEmpty() && !c.filter.trimmed().isEmpty()) {
        const QString param = QStringLiteral(":") + q.filterColumn;
        s.sql += QStringLiteral(" and (") + SqlLike::likeCondition(q.filterColumn, param) + QStringLiteral(") ");
        s.params.emplace_back(param, SqlLike::containsPattern(c.filter));
    }
    return s;
}

Statement select(const Query &q, const Criteria &c)
{
    Statement s = where(q, c);
    const QString clause = s.sql;
    s.sql = QStringLiteral("SELECT ") + q.columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + q.view
            + QLatin1Char(' ') + clause;
    if (!q.countTable.isEmpty()) {
        // The key comes first, then order and sum columns not yet listed; a repeated name, in
        // whatever case, is left out.
        QStringList cols{q.key};
        for (const QStringList &more : {q.order, q.sums})
            for (const QString &o : more)
                if (!cols.contains(o, Qt::CaseInsensitive))
                    cols << o;
        s.rowSql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + q.countTable
                   + QLatin1Char(' ') + clause;
    }
    return s;
}

Statement netValueSelect(const Query &q, const Criteria &c, Dialect dialect)
{
    Statement s = where(q, c);
    const QString date = dialect == Dialect::Postgres ? QStringLiteral("CAST(GouRuRiQi AS text)") : QStringLiteral("GouRuRiQi");
    // NetValueWalk::run() reads these columns by position, so their order must stay. The query
    // needs a countTable.
    s.sql = QStringLiteral("SELECT DanJia, ZheJiuNianXian, ") + date + QStringLiteral(" FROM ") + q.countTable + QLatin1Char(' ') + s.sql;
    return s;
}

// The key is not added here; SummaryWindow passes it to the data set as the tie-break.
QString orderBy(const Query &q, Dialect dialect)
{
    QStringList terms;
    for (const QString &o : q.order)
        terms << o + (dialect == Dialect::Postgres ? QStringLiteral(" ASC NULLS FIRST") : QStringLiteral(" ASC"));
    return terms.join(QStringLiteral(", "));
}

}
