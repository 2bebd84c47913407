#pragma once
#include <QString>
#include <vector>

// The columns of every table and view of the schema, in the order of the schema scripts. DataSet
// takes yes/no columns and the spelling of names from here; a test holds sqlite.sql, postgres.sql
// and a fresh database of either kind against it, so the scripts and this list cannot drift apart.
namespace Schema {

enum class ColumnType : unsigned char {
    AutoKey,    // numbered by the database: INTEGER PRIMARY KEY AUTOINCREMENT / identity
    Integer,
    SmallInt,
    YesNo,      // INTEGER 0/1 on SQLite, boolean on PostgreSQL
    Money,      // NUMERIC / numeric(19,4)
    Double,
    VarChar,    // length characters
    Memo,       // TEXT / text
    Blob,       // BLOB / bytea
    DateTime,   // text yyyy-MM-dd HH:mm:ss on SQLite, timestamp(0) on PostgreSQL
    View,       // a view's column: the view's SELECT gives its type
};

struct Column {
    const char *table;
    const char *name;
    ColumnType type;
    int length = 0;     // VarChar: the most characters
    bool key = false;   // part of the primary key
    bool nullable() const { return !key; }
    bool isView() const { return type == ColumnType::View; }
};

// Every column; the columns of one table stand together, in their order.
const std::vector<Column> &columns();

// The declared type as each script writes it ("VARCHAR(20)" / "varchar(20)"), without the key
// clause; empty for a view's column.
QString sqliteType(const Column &column);
QString postgresType(const Column &column);

// Whether the table's column is a yes/no column (names in any case).
bool isYesNo(const QString &table, const QString &column);
// The column name as the schema spells it, given in any case (the first table that has it);
// empty when no table or view has it.
QString spelling(const QString &column);

}
