#pragma once
#include "data/Sql.h"
#include <QDate>
#include <QSet>
#include <functional>

// Keys the application numbers itself: the highest value plus one, or 1 for an empty table,
// optionally among the rows where whereColumn = whereValue. Table and column names are checked
// against the schema. Call it inside the inserting transaction (see KeyNumbering::insertWithNextId).
int NextId(const QString &column, const QString &table, const QString &whereColumn = QString(),
           const QVariant &whereValue = QVariant(), QSqlDatabase db = Db::main());

// Runs insert(id) with the next key inside a transaction that holds the write lock, so two users
// never get one key; a unique violation (another writer got there first) retries once with a
// fresh number. Inside an outer transaction it simply numbers and inserts.
namespace KeyNumbering {
int insertWithNextId(const QString &column, const QString &table, const std::function<void(int)> &insert,
                     const QString &whereColumn = QString(), const QVariant &whereValue = QVariant(),
                     QSqlDatabase db = Db::main());

// The same with any numbering rule: number() runs inside the transaction after the table is
// locked against other numbering writers (PostgreSQL) or the database write lock is taken (SQLite).
int insertWithNumber(const QString &table, const std::function<int()> &number, const std::function<void(int)> &insert,
                     QSqlDatabase db = Db::main());

// Inside a transaction: the lock the numbering writers take against each other (PostgreSQL; on
// SQLite the transaction's write lock does it).
void lockTable(const QString &table, QSqlDatabase db = Db::main());

// The next instrument key: above every stored BianHao and above every key that registrations
// and repair requests still hold, so a new instrument never inherits the history of a deleted one.
int nextInstrumentId(QSqlDatabase db = Db::main());
}

// The request for a document number.
struct TDanJuBianHaoPara {
    QString prefix;
    QString numberField;
    QString orderField;
    QString table;
    QString dateField;
    QDateTime date;
};

// prefix + "yyyy-MM" + "-" + a three-digit count within the month of the date. The count follows
// the latest number of that month (by the ordering column) and skips numbers already stored.
QString NextDanJuBianHao(const TDanJuBianHaoPara &p, QSqlDatabase db = Db::main());

// The numbers of one month read once and handed out one after another, as NextDanJuBianHao would
// hand them out if each were stored before the next is asked for: for bulk work inside one
// transaction that holds KeyNumbering::lockTable of the table.
class DocumentNumbers {
public:
    DocumentNumbers(const TDanJuBianHaoPara &p, QSqlDatabase db = Db::main());
    QString next();

private:
    QString m_stem;
    int m_count = 1;
    QSet<QString> m_taken;
};
