#pragma once
#include "data/Db.h"
#include "data/FieldValue.h"
#include "data/ValueRange.h"
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVector>
#include <functional>

class QSqlField;
class QSqlQuery;

// What a dataset asks the database about its tables and results, each back end its own way.
namespace Db {

// A column of a table or view as the schema declares it.
struct TableColumn {
    QString name;
    QString declType;
};
// The columns of a table or view of the current schema by lower-case name; empty when there is
// none (or the name is no identifier).
QHash<QString, TableColumn> tableColumns(const QString &table, QSqlDatabase db);

// Where a column of a result comes from: SQLite's driver names the table; PostgreSQL's result
// holds the table's oid and the column's number (0 when the column is computed).
struct ColumnOrigin {
    QString table;
    quint32 pgTable = 0;
    int pgColumn = 0;
};

// A column of a SELECT's result as a dataset reads it.
struct ResultColumn {
    QString name;            // as the SELECT text spells it (PostgreSQL folds unquoted names), else the schema
    QString rawName;         // as the driver reports it
    FieldType type = FieldType::Variant;
    int maxLength = 0;       // VARCHAR(n): n
    ValueRange range;        // what the declared type of the column it comes from takes
    ColumnOrigin origin;
    bool pgDate = false;     // PostgreSQL date or timestamp: can be read as text (dateAsText)
};
// The columns of the result q has just given (rec: their record, which may be that of an earlier
// run of the same SELECT). Types and lengths come from the result and, where it says little
// (SQLite reads DATETIME as text), from the declared types of the columns of origin; yes/no
// columns declared INTEGER read as Bool. The update table's columns are passed as known.
QVector<ResultColumn> resultColumns(const QSqlQuery &q, const QSqlRecord &rec, const QString &selectText,
                                    const QString &updateTable, const QHash<QString, TableColumn> &updateColumns,
                                    QSqlDatabase db);
// The type of a column of a result as the driver reports it.
FieldType resultType(const QSqlField &field, Dialect dialect);

// PostgreSQL: the date or timestamp column as text "yyyy-MM-dd HH:mm:ss", which is read here
// without the driver's local-time conversion of every value.
QString dateAsText(const QString &column);
// PostgreSQL: a SELECT of the rows of `text` (whose columns were `rec` at its last run) with its
// date columns that asDate takes read as text, named as before; empty when there is none or a
// name repeats. ownLimit: the text limits its own rows, so its order stands without a fence.
QString selectWithDatesAsText(const QString &text, const QSqlRecord &rec, bool ownLimit,
                              const std::function<bool(const QSqlField &)> &asDate);

// Whether an index over every row (not a partial one) leads with the column; true when the
// origin is not known (a computed column).
bool leadsAnIndex(const ColumnOrigin &origin, const QString &column, QSqlDatabase db);
// PostgreSQL: the planner's estimate of the rows of the column's table; 0 when not known.
double estimatedRows(const ColumnOrigin &origin, QSqlDatabase db);

}
