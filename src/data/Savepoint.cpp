#include "data/Savepoint.h"
#include "data/Sql.h"
#include <QSqlQuery>
#include <atomic>
#include <stdexcept>

namespace {
std::atomic<quint64> counter{0};
}

Savepoint::Savepoint(QSqlDatabase db) : Savepoint(db, QString()) {}

Savepoint::Savepoint(QSqlDatabase db, const QString &releaseFirst) : m_db(db)
{
    if (TransactionDepth(m_db) == 0)
        throw std::logic_error("Savepoint outside a Transaction");
    // Our own name, never user text; unique, so that savepoints nest by scope.
    m_name = QStringLiteral("tessaly_sp%1").arg(++counter);
    const QString make = QStringLiteral("SAVEPOINT ") + m_name;
    if (releaseFirst.isEmpty()) {
        Sql(m_db).exec(make);
        return;
    }
    const QString release = QStringLiteral("RELEASE SAVEPOINT ") + releaseFirst;
    // A simple query of two commands runs them in order and stops at the first that fails.
    if (Db::isPostgres(m_db)) {
        Sql(m_db).exec(release + QStringLiteral("; ") + make);
    } else {
        Sql(m_db).exec(release);
        Sql(m_db).exec(make);
    }
}

QString Savepoint::keep()
{
    m_done = true;
    return m_name;
}

void Savepoint::release()
{
    if (m_done)
        return;
    Sql(m_db).exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_done = true;
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    // ROLLBACK TO keeps the savepoint itself; RELEASE then takes it off the stack.
    QSqlQuery q(m_db);
    const bool back = q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    // What the savepoint covered must never commit with the rest.
    if (!back)
        spoilTransaction(m_db);
}
