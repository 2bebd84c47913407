#pragma once
#include "data/Db.h"
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class Transaction;

// Bulk work committed in row groups: items (a sheet row, an instrument) run one at a time, each
// in a Savepoint, inside a group transaction that ends once it has run groupMs. A failed item
// leaves nothing of itself and the items before it in the group; the caller commits them.
// A group holds SQLite's write lock and the numbering locks the caller takes in beginGroup, so
// other users wait no longer than a group takes.
class RowGroups {
public:
    RowGroups(QSqlDatabase db, int groupMs, std::function<void()> beginGroup = {});
    ~RowGroups();   // an uncommitted group rolls back

    // Runs one item in its savepoint, opening a group first when none is open. What the item
    // throws is thrown on after its savepoint rolled back; the group stays open.
    void item(const std::function<void()> &run);
    // Whether the open group has run its time.
    bool due() const;
    // Commits the open group (nothing when none is open).
    void commit();
    // Items committed so far.
    int committed() const { return m_committed; }
    // Drops the open group (rolls it back).
    void drop();

private:
    QSqlDatabase m_db;
    int m_groupMs;
    std::function<void()> m_beginGroup;
    std::unique_ptr<Transaction> m_group;
    QElapsedTimer m_time;
    int m_inGroup = 0;
    int m_committed = 0;
    QString m_kept;   // the last item's savepoint, released with the next item's
};
