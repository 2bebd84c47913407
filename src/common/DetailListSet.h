#pragma once
#include "data/DataSet.h"
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// One detail list of a register, described: the rows of one table that belong to the current
// record (or to the current row of another list of the set, as an accessory's calibrations).
// Column and table names are the program's own constants, never user text.
struct DetailList {
    using Values = QList<QPair<QString, QVariant>>;

    // Rows of another table that go with a row of this list, deleted in its transaction:
    // DELETE FROM table WHERE column = the row's key (AND each fixed column = its value).
    struct Dependent {
        QString table;
        QString column;
        Values fixed;
    };

    QString name;              // the dataset's objectName is DSet_<name>
    QString caption;           // what one row is ("维修记录")
    QString table;             // where rows are written; empty: a read-only list
    QString key = QStringLiteral("BianHao");   // numbered by the database
    QString select;            // the rows of one owner, "... WHERE SBBH = :SBBH", without ORDER BY
    QString ownerColumn;       // SBBH: bound as :SBBH and written into new rows
    QString order;             // a column of the SELECT, "-" in front for descending; empty: as stored
    Values fixed;              // further conditions of the SELECT (:column), written into new rows too
    Values defaults;           // the values of a new row
    QList<QPair<QString, FieldType>> types;    // columns read as this type
    QString numbered;          // a column a new row numbers among its owner's rows (highest + 1)
    QString deleteQuestion;
    QString saveQuestion;      // asked on closing while the list holds unsaved input
    QList<Dependent> dependents;
    int ownerList = -1;        // the list of the set whose current row owns the rows; -1: the record
    QString noOwnerText;       // told when that list has no stored current row
    // The register's own rule before a row is written (its owner already set); may throw
    // SilentAbort to keep the input.
    std::function<void(DataSet &)> check;
    // Runs before the list is read for an owner (marks the grid shows from other tables).
    std::function<void()> beforeOpen;
};

// The detail lists of a register, served from their descriptions without any widget: the lists
// follow the current record, a row goes in only for a stored record (the record's input is
// stored first), new rows get their owner, defaults and numbers, a delete asks and runs in one
// transaction with its dependent rows, the save posts in the register's order and the close
// asks for each list holding input.
class DetailListSet : public QObject {
    Q_OBJECT
public:
    // What the lists need of the register.
    struct Host {
        std::function<QVariant()> recordKey;          // the current record's key; null or 0: none stored
        std::function<bool()> recordEditing;          // the record holds unsaved input
        std::function<void()> postRecord;             // stores it with its checks; throws to refuse
        std::function<void(const QString &)> showField;
        std::function<bool()> mayEdit;                // rows may be added, deleted and saved; unset: yes
    };
    struct Description {
        QVector<DetailList> lists;
        QString codeField;            // the record's box shown when a row needs a stored record
        QVector<int> saveOrder;       // the order of the save and of the close questions; empty: list order
        bool logDeleteFailures = true;
    };
    static constexpr int AllLists = -2;

    DetailListSet(Description description, Host host, QObject *parent = nullptr);

    int count() const { return int(m_lists.size()); }
    const DetailList &list(int l) const { return m_description.lists.at(l); }
    DataSet *dataSet(int l) const { return l >= 0 && l < count() ? m_lists[l].ds : nullptr; }
    bool isWritable(int l) const { return l >= 0 && l < count() && !list(l).table.isEmpty(); }
    bool mayEdit() const { return !m_host.mayEdit || m_host.mayEdit(); }
    // The record the lists were opened for, and the owner a list was opened for.
    QVariant recordKey() const { return m_key; }
    QVariant ownerOf(int l) const { return m_lists.value(l).owner; }
    // The order of the save and of the close questions.
    QVector<int> saveOrder() const { return order(); }
    // The key of the list's current row; null when it has none stored.
    QVariant rowKey(int l) const;

    // Reads the lists for the record. For the record already open only the list `shown` is
    // read again (every list with AllLists, none with -1), and lists not open yet; a list holding
    // unsaved input of that record stays as it is. The lists of another list's rows follow that
    // list's current row.
    void refresh(const QVariant &recordKey, int shown = AllLists);
    void reopen(int l);
    // Posts every list in edit or insert state in the save order; the first refusal throws.
    void postAll();
    // A new row at the end of the list, with the right to edit: the record's input is stored
    // first (its refusal throws); a record without a key refuses with "请先输入台帐数据！"
    // and shows the code box. False when nothing was added.
    bool append(int l);
    // Asks the list's question, then deletes its current row with its dependent rows in one
    // transaction ("删除出错!" and the row stays on an error). Nothing on an empty list or
    // without the right. True when the row went.
    bool remove(int l);
    // The close questions of the lists holding input, in the save order: OK posts, Cancel drops
    // the input (so does the lack of the right). False when a post the user asked for was
    // refused (that list keeps its input and the rest are not asked); other errors throw.
    bool askSave();
    // Drops the unsaved input of every list (the record was deleted).
    void cancelAll();

    // Shows a list to the user (its owner list, when a row was refused for want of one).
    std::function<void(int l)> showList;

private:
    struct Entry {
        DataSet *ds = nullptr;
        QVariant owner;   // the key the list was opened for
    };
    void setUp(int l);
    void stamp(int l, DataSet &ds);
    QVector<int> subLists(int l) const;
    QVector<int> order() const;

    Description m_description;
    Host m_host;
    QVector<Entry> m_lists;
    QVariant m_key;
    bool m_posting = false;
};
