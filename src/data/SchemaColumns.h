#pragma once
#include <QString>
#include <vector>

// The columns of every table and view of the schema, in the order of the schema scripts: the one
// place where a table's columns are written. The build writes every CREATE TABLE of the schema
// scripts from this list (data/schema/SchemaGen.cpp fills the places "-- @table Name" of
// data/schema/*.sql.in), and DataSet takes yes/no columns and the spelling of names from it.
//
// A new column or table: add its rows here with `since` the version of a new upgrade step, so that
// existing databases get it too, and give that step the scripts upgrade<N>_sqlite.sql.in and
// upgrade<N>_postgres.sql.in with a line "-- @table Name" where the table's part belongs. The build
// writes there the CREATE TABLE of a table born in the step, or ALTER TABLE ... ADD COLUMN for the
// columns the step adds to an older table (they stand at its end here too, with neither key nor
// NOT NULL). Indexes and data go beside that line by hand; Db's upgrade steps run the scripts
// (resources :/schema/upgrade<N>_<back end>.sql). A view over d.* (v_YiQiRuKu) gets an added column
// too (list it there): at once on SQLite, on PostgreSQL once the step creates the view again.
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

enum ColumnFlag : unsigned char {
    NoFlags = 0,
    Key = 1,        // part of the primary key
    NotNull = 2,    // declared NOT NULL as well (a one-column key gets what its back end needs)
};

struct Column {
    const char *table;
    const char *name;
    ColumnType type;
    int length = 0;                 // VarChar: the most characters
    unsigned char flags = NoFlags;  // ColumnFlag
    int since = 1;                  // the schema version whose script brings the column
    bool key() const { return flags & Key; }
    bool nullable() const { return !(flags & (Key | NotNull)); }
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
