#pragma once
#include "data/Db.h"
#include "data/DbError.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

using SqlParam = std::pair<QString, QVariant>;
using SqlParams = std::vector<SqlParam>;

// QSqlQuery with bound named values that throws DbError on failure. Dates travel as
// "yyyy-MM-dd HH:mm:ss" text on both back ends so that col >= :d compares the same way.
class Sql {
public:
    explicit Sql(QSqlDatabase db = Db::main());
    // exec() of the text it ran last (with values) binds and runs the prepared statement again:
    // keep one Sql per statement for bulk work.
    Sql(const QString &text, const SqlParams &params, QSqlDatabase db = Db::main());

    Sql &exec(const QString &text, const SqlParams &params = {});
    bool next() { return m_q.next(); }
    bool first() { return m_q.first(); }
    QVariant value(int i) const { return m_q.value(i); }
    QVariant value(const QString &name) const;
    QSqlRecord record() const { return m_q.record(); }
    int numRowsAffected() const { return m_q.numRowsAffected(); }
    QSqlQuery &query() { return m_q; }
    void setForwardOnly(bool on) { m_q.setForwardOnly(on); }

    // First column of the first row, or an invalid QVariant when there is no row.
    static QVariant scalar(const QString &text, const SqlParams &params = {}, QSqlDatabase db = Db::main());
    static int execute(const QString &text, const SqlParams &params = {}, QSqlDatabase db = Db::main());
    // The value as it must be bound on this back end.
    static QVariant toDb(const QVariant &v, Dialect d);

private:
    void followSession();

    QSqlDatabase m_db;
    QSqlQuery m_q;
    quint64 m_session = 0;             // of the connection when m_q was made
    QString m_prepared;                // the text m_q holds prepared: run again, it is not prepared again
    std::vector<QSqlQuery> m_stale;    // made in an ended session, freed outside a transaction
};

// Sees every statement that Sql runs on this thread, with its values, before it runs (the
// benches replay what a window ran in the database's own shell). An empty function stops it.
using SqlObserver = std::function<void(const QString &text, const SqlParams &params, const QSqlDatabase &db)>;
void setSqlObserver(SqlObserver observer);

// Why text cannot be stored as it is (a NUL, half of a UTF-16 pair), in words for the user; empty
// when it can.
QString unstorableTextReason(const QString &text);

// Reads a stored date or date-time back whatever the back end returned (text on SQLite).
QDateTime sqlDateTime(const QVariant &v);
// "yyyy-MM-dd HH:mm:ss" (or with "T") and "yyyy-MM-dd", the stored forms, read without the general
// parser into Julian day * 86400000 + ms of the day. False for any other text.
bool parseStampText(const QString &text, qint64 &stamp);
// The local date-time of such a value. Building one asks the C library for the zone, which
// re-reads the zone file on every call when TZ is unset; lists repeat few distinct values, so
// the recent ones are kept (per thread) and copied.
QDateTime stampDateTime(qint64 stamp);
QDate sqlDate(const QVariant &v);
// Reads a yes/no column (0/1 on SQLite, boolean on PostgreSQL, NULL = false).
bool sqlBool(const QVariant &v);

// How many Transaction objects are open on the connection (0: none).
int TransactionDepth(const QSqlDatabase &db);
// Marks the open transaction on db as one that must not commit (a savepoint in it could not be
// rolled back to): its commit() throws, and it rolls back. Forgotten when the outermost ends.
void spoilTransaction(const QSqlDatabase &db);

// RAII transaction: rolls back unless commit() was called. On SQLite it takes the write lock at
// once (BEGIN IMMEDIATE) so that numbers read inside it stay valid until the insert.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db = Db::main());
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
