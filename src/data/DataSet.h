#pragma once
#include "data/ColumnStore.h"
#include "data/DbIntrospection.h"
#include "data/FieldValue.h"
#include "data/Sql.h"
#include "data/ValueRange.h"
#include <QSqlRecord>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

class KeysetPager;

enum class FieldKind { Data, Calculated, Lookup };

// The rows of one SELECT with a current row and the edit states of a bound dataset: Browse, Edit
// (the current row is being changed), Insert (a new row at the end).
// Rows are kept column by column in typed arrays (text in one pool per column), so a large list
// costs a few dozen bytes per cell; blobs are read only when the SELECT names them.
// A long list is paged: the database counts it, and rows are read as they are asked for, in
// pages of pageSize() rows by the list's order plus the key (so the order is unique), reached
// from a cached neighbour page by the last row's values (either direction) or else by OFFSET
// from the nearer end. Only a bounded number of pages is held. Each page is a statement of its
// own; no transaction stays open, and other users' changes show once the list is read again.
// Rows added here stay at the end until the list is read again.
// Changes are kept aside until post(), which writes an UPDATE of the changed fields (or an
// INSERT) to the update table by its key. Row numbers start at 0; recNo() is -1 when empty.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum State { Browse, Edit, Insert };
    Q_ENUM(State)
    // Auto: paged when the list is longer than autoPageRows(); Always: paged whenever it can be;
    // Never: every row in memory. Paging needs the key field in the SELECT, an order of plain
    // columns of the SELECT and no LIMIT of its own; a list that cannot be paged is read whole.
    enum class Paging { Auto, Always, Never };

    struct Field {
        QString name;          // as the SELECT names it (PostgreSQL folds unquoted names to lower case)
        QString caption;       // grid title; may hold "\n" for a two-line title; defaults to the name
        int maxLength = 0;     // characters, 0 = unlimited; from VARCHAR(n) / varchar(n) or set
        bool readOnly = false; // bound widgets and grids do not let the user change it
        FieldKind kind = FieldKind::Data;
        FieldType type = FieldType::String;
        QString keyField;      // lookup fields: the data field holding the key
        ValueRange range;      // numbers: what the column's declared type (or setFieldRange) takes
    };
    using Hook = std::function<void(DataSet &)>;
    using CalcFn = std::function<QVariant(const DataSet &, int row)>;

    explicit DataSet(QObject *parent = nullptr);
    // On a named connection (a worker thread's); the main connection otherwise.
    explicit DataSet(const QString &connectionName, QObject *parent = nullptr);
    ~DataSet() override;

    // The query. The SELECT text holds no ORDER BY of its own; setOrderBy() adds one.
    void setSql(const QString &selectText);
    QString sql() const { return m_sql; }
    void setParams(const SqlParams &params) { m_params = params; }
    const SqlParams &params() const { return m_params; }
    // The clause after ORDER BY, from the caller's whitelist, never user text; empty = none.
    void setOrderBy(const QString &clause) { m_orderBy = clause; }
    QString orderBy() const { return m_orderBy; }
    // Sets the order on one whitelisted column (an entry of `whitelist`, matched without regard
    // to case). NULLs come first ascending and last descending on both back ends. An empty
    // field clears the order. False (and nothing changed) when the field is not whitelisted.
    // Takes effect at the next open/requery.
    bool setSortField(const QString &field, bool ascending, const QStringList &whitelist);
    // Columns (column references of the SELECT, never user text) that order rows the order
    // leaves equal, ascending, NULLs first; appended to whatever order is set. Empty: none.
    void setTieBreak(const QStringList &columns);
    QStringList tieBreak() const { return m_tieBreak; }

    // Paging (see the class comment); takes effect at the next open/requery.
    void setPaging(Paging paging) { m_paging = paging; }
    Paging paging() const { return m_paging; }
    void setPageSize(int rows) { m_pageSize = std::max(1, rows); }
    int pageSize() const { return m_pageSize; }
    static int autoPageRows();
    // True while the open list is read in pages.
    bool isPaged() const { return m_pager != nullptr; }
    // Rows of the list now held in memory (pages and rows added here).
    int rowsHeld() const;
    // post() and remove() write to this table by this key. keyByDatabase: the database numbers
    // the key (auto key); an insert that leaves it empty reads it back. Checked at open.
    void setUpdateTable(const QString &table, const QString &keyField, bool keyByDatabase);
    QString updateTable() const { return m_updateTable; }
    QString keyField() const { return m_keyField; }
    // The field whose value identifies a row, for a list that writes nothing itself (refresh
    // keeps it, paging breaks ties by it). setUpdateTable() sets it too.
    void setKeyField(const QString &field);
    // Paged lists: a SELECT of the same rows with the key and every order column under the same
    // names, without the columns joined only for show, so that the database counts the rows and
    // finds a row's place without running those joins for every row; such a list is paged at any
    // length unless paging is Never. Empty: the list's SELECT.
    void setRowSql(const QString &selectText) { m_rowSql = selectText; }
    // Paged lists: number fields (columns of the row SELECT, never user text) whose totals
    // (sum()) are read in the statement that counts the list, one scan for both.
    void setCountedSums(const QStringList &fields);
    QString rowSql() const { return m_rowSql; }

    // Runs the SELECT and loads its rows (or, paged, counts them); the first row becomes current.
    // Throws DbError (the dataset is then closed). Pending changes are dropped.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    void requery(const SqlParams &params);
    // Reads the list again in the order now set (a title click). The same SELECT with the same
    // values lists the same rows, so a paged list keeps its count and its totals from the last
    // open instead of having the database count them again; after a change written here, or
    // with another SELECT or other values, it opens as open() does.
    void resort();
    // Posts a pending change, runs the query again with the same parameters and goes back to the
    // row with the same key (the same row number when there is no key or it is gone).
    void refresh();

    // Fields: the SELECT's columns in order, then the calculated and lookup fields as added.
    // Names are matched without regard to case. The set* calls are kept across requery.
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(index); }
    const Field &field(const QString &name) const;   // throws std::out_of_range
    int fieldIndex(const QString &name) const;       // -1 when missing
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    void setFieldCaption(const QString &name, const QString &caption);
    void setFieldMaxLength(const QString &name, int maxLength);
    void setFieldReadOnly(const QString &name, bool readOnly);
    // Narrows what a number field takes (a cycle of 0 to 1200 months); kept across requery.
    void setFieldRange(const QString &name, const ValueRange &range);
    // Reads the column as this type (a date kept as text in a column whose declared type does
    // not say so, a yes/no column declared INTEGER on SQLite).
    void setFieldType(const QString &name, FieldType type);
    void addCalcField(const QString &name, const QString &caption, CalcFn fn,
                      FieldType type = FieldType::Variant);
    // Shows list[key as text] for the key in keyField.
    void addLookupField(const QString &name, const QString &caption, const QString &keyField,
                        const QHash<QString, QString> &list);
    // The list from a query: first column the key, second the text shown. Run at open and by
    // reloadLookups().
    void addLookupField(const QString &name, const QString &caption, const QString &keyField,
                        const QString &listSql, const SqlParams &params = {});
    void reloadLookups();

    // Rows and the cursor. Moving to another row posts a pending change first; when the post
    // fails (exception) the cursor stays. beforeScroll may throw SilentAbort to stay.
    int recordCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    int recNo() const { return m_recNo; }
    bool setRecNo(int row);   // false when out of range
    bool first();             // false when empty
    bool next();              // false at the last row
    bool prior();             // false at the first row
    bool last();
    // Moves to the first row whose field equals value (text compared without case when asked);
    // posts first. False (cursor unchanged) when no row matches.
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive = false);

    // The total of the non-null values of a field over every row, pending changes included;
    // a paged list has it summed by the database.
    double sum(int field) const;

    // Values of the current row (with its pending changes), or of any row. A paged list reads
    // the row's page when it is not held; that read throws DbError on failure.
    QVariant value(const QString &field) const;
    QVariant value(int field) const { return valueAt(m_recNo, field); }
    QVariant valueAt(int row, int field) const;
    QVariant valueAt(int row, const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // Changes a data field of the current row: Browse becomes Edit (an empty dataset appends).
    // The value is converted to the field's type; text longer than the field's maximum length is
    // cut at that many characters, so both back ends store the same (PostgreSQL would refuse it,
    // SQLite keep it whole). A value the field cannot hold throws FieldValueError (checkedValue).
    // Code may set read-only fields; calculated and lookup fields throw.
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);
    // The checks setValue makes: throws FieldValueError for a value the field cannot hold (past its
    // range, a date before year 1 or after 9999, text with a NUL character), std::invalid_argument
    // for text that is no value of the type. Returns the value as the field keeps it.
    QVariant checkedValue(int field, const QVariant &value) const;
    // A bound editor holds text that the field refused: post() refuses with this message (and
    // the state and the input stay) until the field is set again or the change is cancelled.
    // An empty message clears it.
    void setInputError(const QString &field, const QString &message);
    bool isModified() const { return m_state == Insert || !m_pending.isEmpty(); }
    bool isFieldChanged(const QString &field) const;

    State state() const { return m_state; }
    bool isEditing() const { return m_state != Browse; }
    void append();    // posts first; a new row at the end, Insert, onNewRecord
    void edit();      // Browse -> Edit; an empty dataset appends
    // beforePost (may throw SilentAbort: the input and the state stay), the UPDATE / INSERT of the
    // changed fields, Browse, afterPost. On a database error the input and the state stay too.
    void post();
    void cancel();    // drops the pending change; a new row goes away
    // A row stored by other means (an import) shown at the end, as a posted new row is, until the
    // list is read again: values by field name (others empty); the current row stays.
    void appendStored(const QHash<QString, QVariant> &values);
    // beforeDelete (may throw SilentAbort), DELETE by key, the row leaves, afterDelete. In Insert
    // it cancels. Nothing happens on an empty dataset.
    void remove();
    void postIfEditing() { if (m_state != Browse) post(); }

    // The dataset events (each gets the dataset). Called in the order a bound dataset calls them.
    Hook onNewRecord, beforePost, afterPost, beforeDelete, afterDelete, beforeScroll, afterScroll;
    // When set, post() runs the row's INSERT or UPDATE and then this hook in one transaction, for
    // writes that must stand or fall with the row. Throwing rolls both back and keeps the input and
    // the state, as a failed write does. A key numbered by the database is not in the row yet.
    Hook afterWrite;
    // When set, post() runs this hook first in that transaction: a number drawn or a check made
    // here holds for the write. It may change the row's values (they stay changed when the write
    // then fails); throwing rolls back and keeps the input and the state.
    Hook beforeWrite;

    QSqlDatabase database() const;

    // A walk over the rows in order (an export reading every row): while one lives, a paged list
    // reads the rows after those held through one forward-only statement of its query and order,
    // run on a connection of its own by a worker thread a few pages ahead, instead of a statement
    // per page. Rows asked for out of that order are read as usual; a list read whole is not
    // touched. A failed read throws DbError from the value call that needed the row.
    // Rows [first, first + count) about to be read (a printed page): a paged list reads those it
    // does not hold in one statement, by the order values of a held neighbour where one borders
    // the run, else by OFFSET. A list read whole is not touched. Throws DbError on failure.
    void holdRows(int first, int count) const;

    class SequentialRead {
    public:
        explicit SequentialRead(const DataSet &ds, int from = 0);
        ~SequentialRead();
        SequentialRead(const SequentialRead &) = delete;
        SequentialRead &operator=(const SequentialRead &) = delete;
    private:
        const DataSet &m_ds;
    };

signals:
    void stateChanged(DataSet::State state);
    void currentChanged(int row);
    // row -1: every row; field -1: every field of the row.
    void dataChanged(int row, int field);
    // A caption, maximum length or read-only flag was set.
    void fieldsChanged();
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);

private:
    struct Extra;
    struct Settings {
        QString caption;
        int maxLength = -1;
        int readOnly = -1;
        bool typeSet = false;
        FieldType type = FieldType::String;
        bool rangeSet = false;
        ValueRange range;
    };
    // What open() reads, installed once every step has succeeded.
    struct Opened {
        QVector<Field> fields;
        ColumnStore rows;
        int count = 0;
        std::unique_ptr<KeysetPager> pager;
        QHash<QString, double> sums;   // lower-case field -> total read with the count
    };

    // Opening, step by step
    QString selectText() const;
    QSqlRecord execFirst(Sql &q, const QString &text, bool datesAsText);
    QSqlRecord execReadingDatesAsText(Sql &q, const QString &text);
    QVector<Field> fieldsOf(const QVector<Db::ResultColumn> &columns) const;
    int loadRows(QSqlQuery &q, ColumnStore &rows) const;
    int countRows(Opened &opened) const;
    std::unique_ptr<KeysetPager> startPaging(const QVector<Db::ResultColumn> &columns, const QVector<Field> &fields) const;
    void install(Opened &opened);

    void rebuildFields();
    void applySettings(Field &f) const;
    FieldType typeSetFor(const QString &name, FieldType type) const;
    void loadLookup(Extra &e);
    void ensureTableInfo();
    void moveTo(int row);
    void setState(State s);
    void writeRow(int row, QVariant &newKey);
    QVariant storedAt(int row, int field) const;
    const ColumnStore &rowStore(int row, int &at) const;
    ColumnStore &rowStore(int row, int &at);
    void removeRowAt(int row);
    int keyIndex() const;
    int dbRows() const;
    QString effectiveOrder() const;

    QString m_connection;
    QString m_sql;
    SqlParams m_params;
    QString m_orderBy;
    QString m_updateTable, m_keyField;
    bool m_keyByDatabase = false;
    QHash<QString, Db::TableColumn> m_tableCols;   // lower-case name -> column of the update table
    bool m_tableColsLoaded = false;

    bool m_open = false;
    QVector<Field> m_baseFields;               // the SELECT's columns as read, before the set* calls
    QVector<Field> m_fields;
    QHash<QString, int> m_fieldByName;         // lower-case name -> index
    int m_dataFields = 0;
    ColumnStore m_cols;                        // the rows read whole, or those added to a paged list
    std::vector<std::unique_ptr<Extra>> m_extras;
    QHash<QString, Settings> m_settings;       // lower-case name -> what the caller set
    int m_rows = 0;
    int m_recNo = -1;
    State m_state = Browse;
    QHash<int, QVariant> m_pending;            // field -> new value of the current row
    QHash<int, QString> m_inputErrors;         // field -> why its editor's text was refused
    int m_insertFrom = -1;                     // the row that was current before append()
    bool m_quietOpen = false;                  // refresh(): one afterScroll, at the kept row
    QStringList m_tieBreak;
    QString m_rowSql;

    Paging m_paging = Paging::Auto;
    int m_pageSize = 200;
    std::unique_ptr<KeysetPager> m_pager;      // paged: the rows of the query; rows added here follow
    // PostgreSQL: the columns of the last SELECT read whole, to read its dates as text again
    QString m_wholeSql;
    QSqlRecord m_wholeRecord;
    // paged: what the count and totals were read for; m_counted false once a change is written
    QString m_countedSql;
    SqlParams m_countedParams;
    bool m_counted = false;
    int m_keptRows = -1;                       // resort(): the count to open with, -1 none
    QStringList m_countedSums;
    QHash<int, double> m_keptSums;
};
