#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataSet;

// The pair of datasets behind a list page and a record page over one row. The list holds what the
// grid shows and writes nothing itself; the record holds the current row's every column and is the
// only writer. Moving in the list reads the record again; a grid row's edits of the shared fields go
// through the record when the row is posted (checked, stored, copied back); a posted record is
// copied back into its list row. A refused or failed post leaves both datasets with their input.
//
// Rows are found by key through the dataset's row interface only (count, value at a row, locate),
// never by how the dataset keeps them.
//
// With one record set (record == list, or none given) the link only relays the hooks: the list is
// the record.
//
// The link owns the datasets' beforePost, afterPost, beforeScroll and afterScroll hooks; the host
// sets the link's hooks below instead.
class ListRecordLink : public QObject {
    Q_OBJECT
public:
    // The record's SELECT takes the key as the parameter ":" + keyField.
    ListRecordLink(DataSet *list, DataSet *record, const QString &keyField, QObject *parent = nullptr);
    ~ListRecordLink() override;

    DataSet *list() const { return m_list; }
    DataSet *record() const { return m_rec; }
    bool singleSet() const { return m_list == m_rec; }
    QString keyField() const { return m_key; }

    // Fields of both datasets: grid edits of these go to the record, record values come back.
    void setSharedFields(const QStringList &fields) { m_shared = fields; }
    // The shared fields of two column lists (the list's order).
    static QStringList commonFields(const QStringList &listColumns, const QStringList &recordColumns);
    QStringList sharedFields() const { return m_shared; }
    // A list field computed from the record when the record is copied back (a cut text).
    void addDerivedField(const QString &listField, std::function<QVariant(const DataSet &record)> fn);

    // Before the record is stored: editors still holding typed text hand it in (may throw).
    std::function<void()> beforeStore;
    // The record's checks before it is written; throws SilentAbort to refuse (input kept).
    std::function<void()> validate;
    // Writes the checked record (record.post() when not set); may turn a refusal into the user's message.
    std::function<void(DataSet &record)> write;
    // Before the list leaves its row (detail lists posted first; may throw to stay).
    std::function<void()> beforeLeaveRow;
    // The record was read for the list's current row (or closed when there is none).
    std::function<void()> recordLoaded;
    // The list moved to another row and the record followed.
    std::function<void()> rowChanged;
    // The record was posted and copied back.
    std::function<void()> recordPosted;

    // The key of the record's row; null when there is none.
    QVariant currentKey() const;
    // The list row or the record has unsaved changes.
    bool isEditing() const;
    // The row of the list holding this key (the current row first, else by walking the rows);
    // -1 when none.
    int rowOfKey(const QVariant &key) const;
    // Makes the row with this key current; false when no row holds it.
    bool locateKey(const QVariant &key);

    // Reads the record for the list's current row; closes it when there is none or the row was
    // deleted meanwhile.
    void loadRecord();
    // Stores pending input: a grid row through the record, else the record itself.
    void post();
    // Drops pending input of both.
    void cancel();
    // The record's freshly stored row becomes a list row (the new row, current).
    void appendFromRecord();
    // List-only values (read elsewhere) for the row with this key, when it is the current row and
    // holds no input; the list takes them as stored.
    void setListValues(const QVariant &key, const QHash<QString, QVariant> &values);
    // The current row is gone from the database already: both drop their input and the list lets
    // the row go.
    void forgetCurrent();

    // Values equal as the datasets keep them (dates by their moment, nulls alike).
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    void storeRecord();
    void copyListEditsToRecord();
    void copyBackToList();
    void onListBeforePost();
    void onListBeforeScroll();
    void onListAfterScroll();
    void onRecordBeforePost();
    void onRecordAfterPost();

    DataSet *m_list;
    DataSet *m_rec;
    QString m_key;
    QPointer<DataSet> m_listAlive, m_recAlive;
    QStringList m_shared;
    QList<QPair<QString, std::function<QVariant(const DataSet &)>>> m_derived;
    // Re-entrancy: which of the link's own writes is running.
    bool m_mirroring = false;     // the link itself writes into the list
    bool m_relaying = false;      // a grid row is being posted through the record
    bool m_prevalidated = false;  // the record's checks already ran for this post
};
