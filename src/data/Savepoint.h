#pragma once
#include "data/Db.h"
#include <QSqlDatabase>
#include <QString>

// A savepoint inside an open Transaction (RAII): SAVEPOINT when made; release() keeps what was
// done since then for the transaction to commit, and leaving the scope without it rolls back to
// it (ROLLBACK TO), so that a bulk job's failed row leaves the rows before it in the transaction.
// On PostgreSQL the rollback also ends the failed state an error puts the transaction in.
// Transaction's own nesting is untouched: savepoints nest inside it by scope.
// Throws std::logic_error outside a Transaction, DbError when SAVEPOINT or RELEASE fails.
class Savepoint {
public:
    explicit Savepoint(QSqlDatabase db = Db::main());
    // For bulk work, one item after another: made right after the savepoint named releaseFirst
    // (kept by keep()) is released; on PostgreSQL both go to the server in one round trip.
    Savepoint(QSqlDatabase db, const QString &releaseFirst);
    ~Savepoint();
    void release();
    // Keeps what was done since the savepoint without releasing it yet: the next savepoint made
    // with its name releases it, or the transaction's end does. Returns the name.
    QString keep();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_done = false;
};
