#pragma once
#include "core/Depreciation.h"
#include "data/Sql.h"
#include <QDate>
#include <QObject>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

// The total of the depreciation ledger's net values over its whole result, added in one forward
// walk over the rows by a worker thread on a connection of its own, so that the grid shows its
// first page at once and never pages through the list for a total. The window's thread starts,
// waits for and stops it; finished() comes on that thread.
class NetValueWalk : public QObject {
    Q_OBJECT
public:
    explicit NetValueWalk(QObject *parent = nullptr);
    ~NetValueWalk() override;

    // Walks the rows of a SELECT of DanJia, ZheJiuNianXian and GouRuRiQi (in that order; the
    // date as a date or its stored text) as of the calculation date; a walk under way is stopped
    // first.
    void start(const QString &select, const SqlParams &params, const QDate &calculation);
    void stop();
    // Waits until the walk is done (nothing when none runs); rethrows what made it fail.
    void wait();
    bool isRunning() const { return m_running; }
    bool isDone() const { return m_done; }
    const DepreciationTotal &total() const { return m_total; }

signals:
    void finished();

private:
    void run(QString select, SqlParams params, QDate calculation, quint64 generation);
    void complete();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;                 // over the worker's result
    DepreciationTotal m_result;
    std::exception_ptr m_failure;
    quint64 m_generation = 0;
    // The window's thread only.
    bool m_running = false;
    bool m_done = false;
    DepreciationTotal m_total;
};
