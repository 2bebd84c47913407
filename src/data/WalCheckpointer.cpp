#include "data/WalCheckpointer.h"
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>
#include <memory>

namespace {
const int IntervalMs = 1000;
const char *const ConnectionName = "WalCheckpointer";

class Worker : public QThread {
public:
    explicit Worker(const QString &path) : m_path(path) { setObjectName(QStringLiteral("WalCheckpointer")); }
    ~Worker() override { finish(); }

    void finish()
    {
        {
            QMutexLocker lock(&m_mutex);
            // Set under the mutex, so the request cannot slip in between the loop's test of the
            // flag and its wait.
            m_stop = true;
            m_wake.wakeAll();
        }
        wait();
    }

protected:
    void run() override
    {
        const QString name = QString::fromLatin1(ConnectionName);
        {
            // Opened here because a Qt connection belongs to the thread that created it. The inner
            // scope ends db and its queries before removeDatabase(), which expects no copy in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (db.open()) {
                QMutexLocker lock(&m_mutex);
                while (!m_stop) {
                    m_wake.wait(&m_mutex, IntervalMs);
                    if (m_stop)
                        break;
                    lock.unlock();
                    // Passive: copies what no reader still needs; a failure waits for the next turn.
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    q.finish();
                    lock.relock();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_path;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
};

std::unique_ptr<Worker> &worker()
{
    static std::unique_ptr<Worker> w;
    return w;
}
}

namespace WalCheckpointer {

void start(const QString &path)
{
    stop();
    worker() = std::make_unique<Worker>(path);
    worker()->start(QThread::LowPriority);
    // A thread still running when the application object goes would abort the program.
    static bool routineAdded = false;
    if (!routineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(stop);
        routineAdded = true;
    }
}

void stop()
{
    worker().reset();
}

bool isRunning()
{
    return worker() && worker()->isRunning();
}

}
