#pragma once
#include "data/PageCache.h"
#include "data/Sql.h"
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A walk over a list's rows in order, read ahead by a worker thread: it runs the list's query
// once, forward only, on a connection of its own, and hands over pages of rows in order, a few
// pages ahead at most, so memory stays flat. Used from one thread (the list's); destroying it
// stops the worker and waits for it. The worker is a std::thread synchronised by std::mutex, which
// the thread checkers see through.
class ReadAhead {
public:
    struct Walk {
        QString connection;            // the list's connection, cloned for the worker
        QString text;                  // the SELECT with its order (and OFFSET of the first row)
        SqlParams params;
        std::vector<FieldType> types;  // per column of the SELECT
        std::vector<int> termFields;   // the columns of the order terms
        int pageRows = 200;
        int rows = 0;                  // the rows to read at most
        bool postgres = false;
        int from = 0;                  // the list row of the walk's first row
    };
    // Pages read and not taken yet, at most.
    static constexpr size_t Ahead = 4;

    explicit ReadAhead(Walk walk);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The list row the walk has reached.
    int position() const { return m_pos; }
    // True once the worker found no connection of its own: the rows are to be read as usual.
    bool isUnavailable() const { return m_unavailable.load(); }
    // The rows of the walk from row on (rows before it are passed over), at most maxRows, as a
    // page starting at row; null when the walk ends before row (rows went missing meanwhile)
    // or could not start. Rethrows what made the worker fail.
    std::unique_ptr<Page> pageAt(int row, int maxRows);

private:
    void run(const Walk &walk);
    void finish(std::exception_ptr failure, bool unavailable);
    bool take();
    bool available();

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Page>> m_ready;   // pages read, in order, rows counted from 0 of the walk
    bool m_done = false;                         // the worker has read its last row
    std::atomic<bool> m_stop{false};             // asked to stop; set under m_mutex
    std::exception_ptr m_failure;
    std::atomic<bool> m_unavailable{false};      // set under m_mutex, read without it

    // The list's thread only.
    const size_t m_terms;
    std::unique_ptr<Page> m_current;             // the page being handed out
    int m_currentAt = 0;                         // its first row not handed out yet
    int m_pos = 0;                               // the list row of that row
    std::thread m_thread;
};
