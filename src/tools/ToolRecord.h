#pragma once
#include "tools/ToolQueries.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

#include "data/DataSet.h"

// The rules of a tools or fixtures record on the register's record set, without widgets: the
// defaults of a new record, what the record showed before its editing began, the checks before
// a post, the history rows stored in the same transaction as the record, the state "可控"
// clearing the borrowing, the next check date, and the delete with the record's detail sets.
// Messages go through the prompt seam; where a box must take the focus the host is asked.
class ToolRecordRules : public QObject {
    Q_OBJECT
public:
    // Sets the defaults of new records and the writes that go with the record's (keeping hooks
    // already set), and follows the record's changes. The checks and keepShown() are wired by the
    // host (a list/record link's validate and recordLoaded), or by installPostHooks().
    ToolRecordRules(DataSet *record, int kind, QObject *parent = nullptr);
    // For a record set without a link: the checks before each post, keepShown() whenever a
    // record is shown while not being edited and after each post.
    void installPostHooks();

    int kind() const { return m_kind; }
    DataSet *record() const { return m_rec; }

    // The host shows the input page with the box of this field focused.
    std::function<void(const QString &field)> showField;

    // What the current record showed when it was last shown while not being edited.
    QString shownCode() const { return m_shownCode; }
    QDateTime shownCalibration() const { return m_shownCalibration; }
    QDateTime shownBorrow() const { return m_shownBorrow; }
    void keepShown();

    // The checks before a post: the name, and a new or changed code no other record holds. A
    // refusal shows its message, asks the host to show the field and throws SilentAbort.
    void checkBeforePost();
    // Posts the record when it is being edited (through `store` when given, e.g. the link's
    // post). A refusal shows its message and throws SilentAbort; the input and the editing state
    // stay. A code stored by someone else meanwhile is refused the same way.
    void post(const std::function<void()> &store = {});
    // The close question of a record holding input: "数据还没保存，是/否保存？"; OK stores it (through
    // `store`), Cancel drops the input. False when the save the user asked for failed.
    bool askSave(const std::function<void()> &store = {});
    // What the last post added.
    ToolQueries::HistoryAdded lastAdded() const { return m_added; }

    // Asks, then deletes the current record with its detail sets in one transaction; on an
    // error "删除出错!" and the record stays. False when nothing was deleted.
    bool deleteCurrent();

private:
    void writeHistory();
    void valueChanged(int row, int field);
    void refuse(const QString &text, const QString &field);

    QPointer<DataSet> m_rec;
    int m_kind;
    QString m_shownCode;
    QDateTime m_shownCalibration, m_shownBorrow;
    ToolQueries::HistoryAdded m_added;
    bool m_adjusting = false;
};
