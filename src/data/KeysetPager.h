#pragma once
#include "data/DbIntrospection.h"
#include "data/PageCache.h"
#include "data/Sql.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class ReadAhead;

// The rows of a long list read as they are asked for, in pages by the list's order plus the key
// (so that the order is unique): a page is reached from a held neighbour by the order values of
// its end row (either direction) or else by OFFSET from the nearer end; the database counts the
// rows, finds a row's place and sums a column. Only PageCache::boundFor(pageRows) pages are held.
// Each page is a statement of its own; no transaction stays open. Rows the list adds itself are
// kept out of the pages (exclude()), as they are shown after them.
class KeysetPager {
public:
    struct Column {                 // a column of the list's SELECT
        QString name;               // its field's name
        QString rawName;            // as the driver reports it
        FieldType type = FieldType::Variant;
        bool pgDate = false;        // PostgreSQL date or timestamp: read as text
        Db::ColumnOrigin origin;
    };
    struct List {
        QString connection;
        QString sql;                // the list's SELECT, without ORDER BY
        QString rowSql;             // the same rows with the key and the order columns only, or empty
        SqlParams params;
        QString keyField;
        QString order;              // the ORDER BY clause, tie-break included
        int pageRows = 200;
        QVector<Column> columns;
    };

    // The rows of the list (through its row SELECT when it has one) and, read in the same
    // statement, the totals of the columns sums names (columns of that SELECT).
    struct Count {
        int rows = 0;
        QHash<QString, double> sums;   // lower-case column -> total
    };
    static Count count(const List &list, const QStringList &sums = {});
    // Null when the list cannot be paged: its key is not one of its columns, or its order is not
    // of plain columns of it. currentRow is the list's current row, whose page is always kept.
    static std::unique_ptr<KeysetPager> create(const List &list, const int &currentRow);
    ~KeysetPager();

    // Takes the rows counted; the first page is read when asked.
    void begin(int rows);
    int rows() const { return m_rows; }
    int rowsHeld() const { return m_cache.rowsHeld(); }

    // The page holding row (read when not held) and the row's place in it.
    ColumnStore &rowsAt(int row, int &at)
    {
        Page *p = m_cache.find(row);
        Page &page = p ? *p : pageFor(row);
        at = row - page.start;
        return page.rows;
    }
    // Holds rows [first, first + count): each run not held is read in one statement.
    void hold(int first, int count);
    // The row's page stays held until the list is read again (it holds a posted change).
    void pin(int row);
    // The row leaves the list; the rows after it move up one.
    void removeRow(int row);
    // Drops every page held (a column is read as another type).
    void dropPages();
    void setColumnType(int column, FieldType type);

    // A row added by the list itself: kept out of the pages, counts and sums from now on.
    void exclude(const QVariant &key);
    void include(const QVariant &key);

    // How findFirst compares: the column IS NULL, equals the text (in any case), equals the value.
    enum class Match { Null, Text, TextNoCase, Value };
    // The position of the first row whose column matches value, its page then held; -1 when none
    // does.
    int findFirst(int column, FieldType type, const QVariant &value, Match how);
    // The position of the row with this key, its page then held; -1 when it is gone.
    int findKey(const QVariant &key);
    // The database's total of a number (or yes/no) column over the rows of the query; kept until
    // the list changes.
    double sum(int column, FieldType type);
    void forgetSums() { m_sums.clear(); }
    // The totals known (column -> total), to be kept across a new order of the same rows.
    QHash<int, double> sums() const { return m_sums; }
    void setSum(int column, double total) { m_sums.insert(column, total); }
    // Whether rows added by the list are kept out of the pages.
    bool excludesRows() const { return !m_excluded.empty(); }

    // A walk over the rows from `from` on: read ahead by a worker while it lasts (see ReadAhead).
    void startReadAhead(int from);
    void stopReadAhead();

private:
    struct Term {
        QString sql;                // the column in the paged query
        int field = -1;
        bool desc = false;
        bool nullsFirst = true;
        bool key = false;           // never NULL
    };
    // Rows read for a page, in the order read: whole rows, or the row SELECT's keys.
    struct Fetched {
        std::vector<QVector<QVariant>> rows;
        QVector<QVariant> keys;
    };

    KeysetPager(const List &list, const int &currentRow);
    bool plan(const List &list);
    QSqlDatabase database() const;
    QString rowsFrom() const;
    QString listFrom() const;
    QString orderSql(bool reversed) const;
    QString exclusion(SqlParams &params) const;
    QStringList segments(const QVector<QVariant> &vals, bool reversed, bool inclusive, SqlParams &params) const;
    QVector<QVariant> termValues(const QSqlQuery &q) const;
    int countBefore(const QVector<QVariant> &vals);
    bool leadIndexed();
    int positionOf(const QString &where, SqlParams params, bool inRowSql);
    Page &pageFor(int row);
    Page *streamedPage(int row, int gapEnd);
    void loadPageAt(int pos, const QVector<QVariant> &vals);
    // Reading a page: the rows (or keys) by keyset or offset, the list's rows for the keys, the page.
    void fetch(int start, int count, const QVector<QVariant> *from, bool backward, bool inclusive);
    void readRows(Fetched &got, int count, const QString &where, SqlParams params, bool backward, int offset);
    void readRowsOfKeys(Fetched &got);
    std::unique_ptr<Page> makePage(int start, int count, Fetched &got, bool backward) const;

    QString m_connection;
    bool m_pg = false;
    QString m_sql, m_rowSql;
    SqlParams m_params;
    int m_pageRows = 200;
    QVector<Column> m_columns;
    const int &m_current;
    int m_key = -1;                 // the key's column
    QVector<Term> m_terms;          // the order, the key last
    QString m_pageSelect;           // "SELECT <columns> FROM (<sql>) q"
    QString m_keySql;               // the key column there
    bool m_useRowSql = false;       // pages are found in the row SELECT, then read by key
    bool m_fence = false;           // the row SELECT is run as it is, then sorted
    QSet<QString> m_rowCols;        // lower-case columns of the row SELECT
    SqlParams m_excluded;           // keys of rows added by the list
    int m_rows = 0;
    int m_leadIndexed = -1;         // an index leads with the first order column (-1 unknown)
    PageCache m_cache;
    QHash<int, double> m_sums;      // column -> the database's total
    std::unique_ptr<ReadAhead> m_stream;
};
