#include "data/WalCheckpointer.h"
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
constexpr std::chrono::milliseconds Interval(1000);
const char *const ConnectionName = "WalCheckpointer";

// A std::thread and std::mutex rather than their Qt counterparts: the thread checkers see
// these, so the hand-over at stop() is checked with the rest.
class Worker {
public:
    explicit Worker(const QString &path) : m_path(path), m_thread([this] { run(); }) {}
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool isRunning() const { return m_running; }

private:
    void run()
    {
        const QString name = QString::fromLatin1(ConnectionName);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (db.open()) {
                std::unique_lock<std::mutex> lock(m_mutex);
                while (!m_stop) {
                    if (m_wake.wait_for(lock, Interval, [this] { return m_stop; }))
                        break;
                    lock.unlock();
                    // Passive: copies what no reader still needs; a failure waits for the next turn.
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    q.finish();
                    lock.lock();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        m_running = false;
    }

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;                    // under m_mutex
    std::atomic<bool> m_running{true};
    std::thread m_thread;                   // last: started once the rest is set up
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
