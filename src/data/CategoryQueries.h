#pragma once
#include "data/Sql.h"
#include <QString>

// What the category trees ask of the database itself, in each dialect: how a column is declared.
namespace CategoryQueries {

struct ColumnInfo {
    bool text = false;
    int length = 0;   // characters of a text column, 0 = unlimited
};

// The declared type of table.column; both false/0 when the column is unknown.
ColumnInfo columnInfo(QSqlDatabase db, const QString &table, const QString &column);

}
