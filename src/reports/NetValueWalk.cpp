/*
 * Adds up depreciation over a whole result on a worker thread while the window's thread stays
 * free. start() launches run(), which leaves its total or its exception under the mutex and queues
 * a call to complete() on the object's thread. wait() calls complete() directly instead of waiting
 * for that notice. The generation number and m_running make a late notice harmless.
 */
#include "reports/NetValueWalk.h"
#include "data/Db.h"
#include <QSqlDatabase>
#include <QSqlError>

namespace {
// The stored text of SQLite read without the general date parser (a million rows).
QVariant purchaseDate(const QVariant &v)
{
    // The stamp counts milliseconds from Julian day 0, so whole-number division by a day's length
    // drops the time. Text that does not parse goes on unchanged.
    qint64 stamp = 0;
    if (v.typeId() == QMetaType::QString && parseStampText(v.toString(), stamp))
        return QDate::fromJulianDay(stamp / 86400000);
    return v;
}
}

NetValueWalk::NetValueWalk(QObject *parent) : QObject(parent) {}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined first.
NetValueWalk::~NetValueWalk()
{
    stop();
}

// The flag goes up before the join so that the row loop ends early, and down again only
// afterwards, ready for the next start().
void NetValueWalk::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
    m_running = false;
    ++m_generation;   // a notice of the stopped walk still on its way is passed over
}

void NetValueWalk::start(const QString &select, const SqlParams &params, const QDate &calculation)
{
    stop();
    m_done = false;
    m_total.clear();
    m_running = true;
    const quint64 generation = m_generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result.clear();
        m_failure = nullptr;
    }
    m_thread = std::thread([this, select, params, calculation, generation] { run(select, params, calculation, generation); });
}

void NetValueWalk::run(QString select, SqlParams params, QDate calculation, quint64 generation)
{
    // The object's address keeps the connection names of several walks apart.
    const QString name = QStringLiteral("NetValueWalk_%1").arg(quintptr(this), 0, 16);
    DepreciationTotal total;
    std::exception_ptr failure;
    {
        // A Qt connection may be used only in the thread that made it, hence the clone. The inner
        // block destroys it and its query before removeDatabase(), which must not find them in
        // use.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QString::fromLatin1(Db::MainName), name);
        try {
            if (!db.open())
                throw DbError(db.lastError().text(), db.lastError().nativeErrorCode(), QString(), DbError::Kind::NoConnection);
            if (Db::isPostgres(db))
                Sql::execute(QStringLiteral("SET jit = off"), {}, db);   // as the main connection has it
            Sql q(db);
            q.setForwardOnly(true);
            q.exec(select, params);
            QSqlQuery &rows = q.query();
            while (!m_stop && rows.next())
                total.add(ComputeDepreciation(depreciationInput(rows.value(0), rows.value(1), purchaseDate(rows.value(2))), calculation));
        } catch (...) {
            // An exception leaving a thread function would end the program, so it is carried over
            // to complete().
            failure = std::current_exception();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = total;
        m_failure = failure;
    }
    if (!m_stop)
        QMetaObject::invokeMethod(this, [this, generation] {
            if (generation == m_generation && m_running)
                complete();
        }, Qt::QueuedConnection);
}

void NetValueWalk::complete()
{
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_total = m_result;
        failure = m_failure;
    }
    // Set before the signal, so listeners can tell success from failure by isDone(); the exception
    // follows once they have run.
    m_done = !failure;
    emit finished();
    if (failure)
        std::rethrow_exception(failure);
}

void NetValueWalk::wait()
{
    if (m_running)
        complete();
}
