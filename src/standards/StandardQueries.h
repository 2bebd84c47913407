#pragma once
#include "data/Db.h"
#include <QList>
#include <QString>
#include <QStringList>

// The standards register's SQL, without widgets. The list selects every column of D_BiaoZhunInfo
// but the picture, whether the standard has files (HasFiles, 0 or 1: the 标准名称 colour comes from
// it, not from a query per painted cell), and the two parts of the standard-number order as
// columns of their own (SortLetters, SortNumber, and SortCode the number compared byte-wise), so
// the paged list orders and pages by plain columns. Both back ends compute what
// core/StandardNumber computes, with built-in functions only.
namespace StandardQueries {

// The order columns, in order; the list's key BiaoZhunID breaks the last ties.
QStringList orderColumns();
// The three order expressions over a text column (for the list's SELECT and the bench).
QString lettersSql(const QString &column, QSqlDatabase db = Db::main());
QString numberSql(const QString &column, QSqlDatabase db = Db::main());
QString codeSql(const QString &column, QSqlDatabase db = Db::main());

// The list of the standards filed under these categories (ids from the tree, never user text).
QString listSql(const QList<int> &catalogIds, QSqlDatabase db = Db::main());
// The same rows with the key and the order columns only, for counting and finding rows.
QString listRowSql(const QList<int> &catalogIds, QSqlDatabase db = Db::main());
// The order with no sort marker, and the list's own order.
QString keyOrder(QSqlDatabase db = Db::main());

// The history of one standard, newest first.
QString historySql();

}
