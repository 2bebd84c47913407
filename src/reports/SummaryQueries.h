#pragma once
#include "data/Db.h"
#include "data/Sql.h"
#include <QDate>
#include <QString>
#include <QStringList>

// The summary windows' SQL without their windows: one view, its fixed condition lines, an
// optional whole-day period on one date column and a contains filter on one text column, the
// order with the view's key last. Typed text only ever travels as a bound value.
namespace SummaryQueries {

struct Query {
    QString view;            // v_JianDingJiLv
    QString key;             // the view's key, the last term of the order
    QStringList columns;     // what the grid, the print and the export read (the key among them)
    QStringList conditions;  // "WHERE (BianHao > 0) " and the window's further fixed lines
    QString dateColumn;      // empty: the period filters nothing
    QString stem;            // the period's parameters: stem + "_Start" and stem + "_End"
    QString filterColumn;    // the text filter's column (its parameter is named like it)
    QStringList order;       // the window's order columns, ascending
    QStringList sums;        // number columns totalled with the count (in countTable's SELECT too)
    // For a paged list over a view whose columns all come from one table: that table, so the
    // rows are counted and placed without the view's joins. Empty: the view.
    QString countTable;
};

struct Criteria {
    bool period = false;     // the box is ticked
    QDate from, to;          // whole days, `to` included
    QString filter;          // as typed, blanks kept; blank only: no filter
};

struct Statement {
    QString sql;             // without ORDER BY
    SqlParams params;
    QString rowSql;          // the same rows over countTable (key and order columns), or empty
};

// The WHERE clause and its values.
Statement where(const Query &q, const Criteria &c);
// SELECT <columns> FROM <view> <where>.
Statement select(const Query &q, const Criteria &c);
// The depreciation's walk over the same rows: DanJia, ZheJiuNianXian and GouRuRiQi from
// countTable, the date as its stored text on both back ends (read without a date conversion).
Statement netValueSelect(const Query &q, const Criteria &c, Dialect dialect = Db::dialect());
// The order terms ("SheBeiBianHao ASC NULLS FIRST, JianDingRiQi ASC NULLS FIRST"): empty
// values first on both back ends, as SQLite puts them.
QString orderBy(const Query &q, Dialect dialect = Db::dialect());

}
