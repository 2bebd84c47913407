#pragma once
#include "data/Db.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

// The rule of a register whose records carry a history of filings (standards) or renewals
// (certificates), without widgets, for the entry dialogs and the import alike: a history row is a
// copy of the record's columns of the same names (every history column after its key), text cut
// to the history's widths (a remark of 5000 characters becomes 255).
//   - a new record gets exactly one history row;
//   - an edit answered "a new filing" gets one appended; otherwise the newest row (the highest
//     history key of the record) is overwritten, and a record without history gets none.
// Keys are numbered inside the writing transaction. A record key is above every key the history
// and file rows still hold: a category delete leaves those rows, and a new record must not
// inherit them. The question of an edit is asked by the caller before anything is written.
namespace StandardHistory {

struct Tables {
    QString record, recordKey;     // D_BiaoZhunInfo, BiaoZhunID
    QString history, historyKey;   // C_BiaoZhun_JiLu, BiaoZhunJiLuID
    QString files, filesOwner;     // C_BiaoZhun_File, CatalogID (its FileType holds the same key)
    QString filesKind;
    // Columns whose normalised non-empty values are unique (CodeMatch: blanks, A-Z case),
    // checked inside the writing transaction after the table's lock.
    QStringList unique{};
    // The category table: a new record's category must still be there when it is written.
    QString categories{};
};

// A unique column's value is held by another record (found inside the save, or by its index).
struct Taken : std::runtime_error {
    explicit Taken(const QString &column) : std::runtime_error("taken"), column(column) {}
    QString column;
};
// The standards' tables.
Tables standards();

// Values of a record by column name (any case); columns the record table lacks are left out.
using Values = QHash<QString, QVariant>;

// The next record key: above the record table and the owners the history and file rows name.
int nextRecordKey(const Tables &t, QSqlDatabase db = Db::main());

// Stores a new record (its key numbered here) with its first history row, in one transaction.
// Returns the key. Throws Taken or DbError; nothing is stored then.
int addRecord(const Tables &t, const Values &values, QSqlDatabase db = Db::main());

// Bulk work (an import) inside one transaction: the numbering locks taken once, then the keys
// read once and handed out one after another, as addRecord would number them if each record
// were stored before the next is asked for.
class Keys {
public:
    // Takes the locks, checks that the category is still there (DbError), reads the keys.
    Keys(const Tables &t, const QVariant &category, QSqlDatabase db = Db::main());
    int nextRecord() { return m_record++; }
    int nextHistory() { return m_history++; }

private:
    int m_record = 1, m_history = 1;
};
// Stores a new record under key with its first history row under historyKey, inside the
// caller's transaction, after Keys. Throws Taken or DbError.
void insertRecord(const Tables &t, int key, int historyKey, const Values &values, QSqlDatabase db = Db::main());

// Stores the edited record by its key, and its history row as newFiling says, in one transaction.
// Throws Taken (only for a unique value the edit changed) or DbError; nothing is stored then.
void saveRecord(const Tables &t, int key, const Values &values, bool newFiling, QSqlDatabase db = Db::main());

// Deletes a record with its history rows and its attached files, in one transaction. Throws DbError.
void deleteRecord(const Tables &t, int key, QSqlDatabase db = Db::main());
// Deletes one history row. Throws DbError.
void deleteHistoryRow(const Tables &t, int historyKey, QSqlDatabase db = Db::main());

// The history columns written from a record (every history column after its key).
QStringList historyColumns(const Tables &t);

}
