#pragma once
#include "data/Sql.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

// The SQL of the tools and fixtures registers and of their query windows; no widgets. Both kinds
// live in D_BiaoZhunWuZhi, told apart by TaiZhangType; each record has three detail sets tied to
// it by SBBH = BianHao.
namespace ToolQueries {

enum Kind : int { Tools = 1, Fixtures = 2 };

// ---- the register's record set and detail lists

// Every record of the kind, all columns, without its order (recordOrder()).
QString recordSelect(int kind);
QString recordOrder();
// The columns the register's list may be ordered by (those held by the record itself).
const QStringList &registerSortColumns();
// The detail lists of one record (:SBBH) and their tables.
QString calibrationSelect();
QString borrowSelect();
QString scrappingSelect();
inline constexpr const char *CalibrationTable = "C_B_JianDingRiQi";
inline constexpr const char *BorrowTable = "C_B_JieYongJiLv";
inline constexpr const char *ScrappingTable = "C_B_BaoFeiJiLv";

// ---- dictionaries

// A dictionary as the register and the queries read it: the key column and the name shown.
struct Lookup {
    QString table;
    QString key;
    QString name;
    QString select() const;   // "SELECT key, name FROM table ORDER BY name"
};
const Lookup &toolNames();          // J_WuZhiMingCheng
const Lookup &toolStates();         // J_WuZhiZhuangTai
const Lookup &departments();        // J_ShiYongBuMen
const Lookup &calibrationBodies();  // J_JianDingDanWei
const Lookup &locations();          // J_FangZhiDiDian
const Lookup &borrowers();          // J_JieYongRen: the name is key and text alike
// The register's lookup lists: the name the dictionary editors reload it by, the record's
// column and the dictionary.
struct RegisterLookup {
    QString name;
    QString column;
    const Lookup *lookup;
    QString listField;   // the list's field showing the name; empty when the list shows none
};
const QList<RegisterLookup> &registerLookups();
// The results a calibration history row is given.
const QStringList &calibrationResults();   // 合格, 不合格
// The name of a key in a dictionary; empty for a null key or one that is not there.
QString nameOf(const Lookup &lookup, const QVariant &key, QSqlDatabase db = Db::main());
// The key of the first entry called exactly so; null when none is.
QVariant keyOf(const Lookup &lookup, const QString &name, QSqlDatabase db = Db::main());

// The two states that carry meaning.
inline constexpr const char *StateLent = "借出";
inline constexpr const char *StateAvailable = "可控";

// ---- codes

// The message of a code another tool or fixture holds.
inline constexpr const char *CodeTakenText = "该设备编码已存在,请重新输入!";

// Whether another record of either kind holds the code, compared as TextRules::normaliseCode
// compares them (trimmed, ASCII case ignored). The empty code is never taken. ownKey: the record itself (null: none).
bool codeTaken(const QString &code, const QVariant &ownKey, QSqlDatabase db = Db::main());

// Thrown inside a record's write when its code turned out to be taken; the write is rolled back.
class CodeTaken : public std::runtime_error {
public:
    CodeTaken() : std::runtime_error(CodeTakenText) {}
};

// ---- writing a record

// The key of the record the last INSERT on this connection numbered (inside its transaction).
QVariant insertedKey(QSqlDatabase db = Db::main());

// A record as it was written and as it was shown before its editing began (both dates empty for
// a new record), for the history rows that go with it.
struct Written {
    QVariant key;                 // BianHao
    QString code;
    QString shownCode;            // the code as shown; a new record has none
    bool inserted = false;
    QDateTime calibration;        // JianDingRiQi
    QDateTime shownCalibration;
    QString calibrationBody;      // the name the 检定单位 box shows
    QDateTime borrow;             // JieYongRiQi
    QDateTime shownBorrow;
    QString borrower;             // JieYongRen
    QString stateName;            // the name the 设备状态 box shows
};
struct HistoryAdded {
    bool calibration = false;
    bool borrow = false;
};
// Runs inside the record's write transaction, after its INSERT or UPDATE: refuses a new or
// changed code another record holds (throws CodeTaken), then adds the calibration row when the
// calibration date changed to a date, and the borrow row when the borrow date changed to a date
// while the state is "借出".
HistoryAdded afterRecordWrite(const Written &w, QSqlDatabase db = Db::main());

// Deletes the calibration, borrow and scrapping rows of a record; the caller holds the
// transaction in which the record itself goes too.
void deleteDetailSets(const QVariant &key, QSqlDatabase db = Db::main());
// Deletes one detail row by its key, in a transaction.
void deleteDetailRow(const QString &table, const QVariant &key, QSqlDatabase db = Db::main());

// ---- the query windows

struct DayRange {
    QDate from, to;   // whole days, both included; an empty date leaves that side open
};
struct Criteria {
    QVariant state;           // J_WuZhiZhuangTai key; null: any
    QVariant department;      // J_ShiYongBuMen key; null: any
    QString name;             // as typed; blank after trimming: any
    QString code;
    QString calibrationBody;
    std::optional<DayRange> calibrated;
    std::optional<DayRange> purchased;
};
struct Statement {
    QString sql;
    SqlParams params;
};
// The list of the kind matching the criteria, without ORDER BY: the record's columns, the name
// as text (WuZhiMingCheng) and the calibration body's name (MingCheng).
Statement queryStatement(int kind, const Criteria &criteria, Dialect dialect);
// The columns the query list may be ordered by, as ORDER BY names them; the columns shown
// through a dictionary (state, department, calibration body) are not among them.
const QStringList &querySortColumns();

}
