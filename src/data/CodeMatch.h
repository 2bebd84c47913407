#pragma once
#include "data/Db.h"
#include <QString>
#include <QVariant>

// Codes and names compared as TextRules::normaliseCode compares them, in SQL: the same value on
// both back ends (ASCII blanks and U+3000 trimmed, only A-Z folded).
namespace CodeMatch {

// The SQL expression of the normalised value of a column (a column reference, never user text).
QString normalisedSql(const QString &column, Dialect dialect);

// Whether a row of table holds in column a value that normalises as value does, leaving out the
// row whose keyColumn is exceptKey (when both are given). A value that normalises to nothing is
// never taken. Table and column names are checked against the schema.
bool taken(const QString &table, const QString &column, const QString &value, const QString &keyColumn = QString(),
           const QVariant &exceptKey = QVariant(), QSqlDatabase db = Db::main());

// The unique index on the normalised, non-empty unified code of the instruments.
inline constexpr const char *InstrumentCodeIndex = "ux_D_YiQiSheBei_Code";
bool hasInstrumentCodeIndex(QSqlDatabase db = Db::main());
// Builds the index when it is missing. Stored codes that already collide are reported through
// Db's log, one line per code, and the index is left out until they are resolved; nothing is
// changed in the rows. False when the index is (still) missing. Never throws.
bool ensureInstrumentCodeIndex(QSqlDatabase db = Db::main());

// The same for the codes of tools and fixtures, one index over both kinds.
inline constexpr const char *ToolCodeIndex = "ux_D_BiaoZhunWuZhi_Code";
bool hasToolCodeIndex(QSqlDatabase db = Db::main());
bool ensureToolCodeIndex(QSqlDatabase db = Db::main());

// The certificates' numbers and names, an index each (D_ZhengShuInfo, keyed by ZhengShuID).
inline constexpr const char *CertificateCodeIndex = "ux_D_ZhengShuInfo_Code";
inline constexpr const char *CertificateNameIndex = "ux_D_ZhengShuInfo_Name";
bool hasCertificateIndexes(QSqlDatabase db = Db::main());
bool ensureCertificateIndexes(QSqlDatabase db = Db::main());

// The column of the table whose code index a unique violation's text names; empty for none.
QString violatedColumn(const QString &table, const QString &errorText);

}
