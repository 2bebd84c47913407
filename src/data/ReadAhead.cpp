#include "data/ReadAhead.h"
#include <QSqlError>
#include <algorithm>

ReadAhead::ReadAhead(Walk walk) : m_terms(walk.termFields.size()), m_pos(walk.from)
{
    m_thread = std::thread([this, walk = std::move(walk)] { run(walk); });
}

ReadAhead::~ReadAhead()
{
    {
        // Under the lock, so that a worker about to wait for room sees it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::finish(std::exception_ptr failure, bool unavailable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failure = failure;
    m_unavailable = unavailable;
    m_done = true;
    m_changed.notify_all();
}

void ReadAhead::run(const Walk &walk)
{
    const QString name = QStringLiteral("DataSetStream_%1").arg(quintptr(this), 0, 16);
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(walk.connection, name);
        if (!db.open()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            finish(nullptr, true);
            return;
        }
        std::exception_ptr failure;
        try {
            if (walk.postgres)
                Sql::execute(QStringLiteral("SET jit = off"), {}, db);   // as the main connection has it
            Sql q(db);
            q.setForwardOnly(true);
            q.exec(walk.text, walk.params);
            QSqlQuery &qq = q.query();
            const int n = int(walk.types.size());
            int read = 0;
            bool more = true;
            while (more && read < walk.rows && !m_stop) {
                auto page = std::make_unique<Page>();
                page->start = read;
                page->rows = ColumnStore(walk.types);
                int r = 0;
                while (r < walk.pageRows && read + r < walk.rows && (more = qq.next())) {
                    for (int i = 0; i < n; ++i)
                        page->rows.put(r, i, qq.value(i));
                    for (int f : walk.termFields)
                        page->order.push_back(qq.value(f));
                    ++r;
                }
                if (!more && qq.lastError().isValid() && qq.lastError().type() != QSqlError::NoError)
                    throw Db::failure(db, qq.lastError(), walk.text);   // a lost session as such
                if (r == 0)
                    break;
                page->count = r;
                page->rows.shrink();
                read += r;
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_ready.size() < Ahead || m_stop; });
                m_ready.push_back(std::move(page));
                m_changed.notify_all();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        finish(failure, false);
    }
}

// The next page of the walk into m_current; false at its end. Rethrows the worker's failure.
bool ReadAhead::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_ready.empty() || m_done; });
    if (m_ready.empty()) {
        m_current.reset();
        if (m_failure)
            std::rethrow_exception(m_failure);
        return false;
    }
    m_current = std::move(m_ready.front());
    m_ready.pop_front();
    m_currentAt = 0;
    m_changed.notify_all();
    return true;
}

bool ReadAhead::available()
{
    if (m_current && m_currentAt < m_current->count)
        return true;
    return take() && m_current->count > 0;
}

std::unique_ptr<Page> ReadAhead::pageAt(int row, int maxRows)
{
    if (isUnavailable() || row < m_pos)
        return nullptr;
    while (m_pos < row) {
        if (!available())
            return nullptr;
        const int skip = std::min(row - m_pos, m_current->count - m_currentAt);
        m_currentAt += skip;
        m_pos += skip;
    }
    if (!available())
        return nullptr;
    const int n = std::min(m_current->count - m_currentAt, maxRows);
    std::unique_ptr<Page> page;
    if (m_currentAt == 0 && n == m_current->count) {
        page = std::move(m_current);
    } else {
        page = std::make_unique<Page>();
        page->rows = m_current->rows.copy(m_currentAt, n);
        page->order.assign(m_current->order.begin() + qsizetype(size_t(m_currentAt) * m_terms),
                           m_current->order.begin() + qsizetype(size_t(m_currentAt + n) * m_terms));
        m_currentAt += n;
    }
    m_pos += n;
    page->start = row;
    page->count = n;
    page->exactEnds = true;
    return page;
}
