#include "data/RowGroups.h"
#include "data/Savepoint.h"
#include "data/Sql.h"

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
    Savepoint sp(m_db);
    run();
    sp.release();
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
    group->commit();   // throws: the group is rolled back as it goes
    m_committed += n;
}

void RowGroups::drop()
{
    m_group.reset();
    m_inGroup = 0;
}
