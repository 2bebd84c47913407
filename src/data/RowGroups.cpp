#include "data/RowGroups.h"
#include "data/Savepoint.h"
#include "data/Sql.h"
#include <utility>

RowGroups::RowGroups(QSqlDatabase db, int groupMs, std::function<void()> beginGroup)
    : m_db(db), m_groupMs(groupMs), m_beginGroup(std::move(beginGroup))
{
}

RowGroups::~RowGroups() = default;

void RowGroups::item(const std::function<void()> &run)
{
    if (!m_group) {
        m_group = std::make_unique<Transaction>(m_db);
        m_time.start();
        m_inGroup = 0;
        if (m_beginGroup)
            m_beginGroup();
    }
    // The item's savepoint releases the one before it (the commit releases the last).
    Savepoint sp(m_db, std::exchange(m_kept, QString()));
    run();
    m_kept = sp.keep();
    ++m_inGroup;
}

bool RowGroups::due() const
{
    return m_group && m_time.elapsed() >= m_groupMs;
}

void RowGroups::commit()
{
    if (!m_group)
        return;
    std::unique_ptr<Transaction> group = std::move(m_group);
    const int n = m_inGroup;
    m_inGroup = 0;
    m_kept.clear();
    group->commit();   // throws: the group is rolled back as it goes
    m_committed += n;
}

void RowGroups::drop()
{
    m_group.reset();
    m_inGroup = 0;
    m_kept.clear();
}
