#pragma once
#include "data/FieldValue.h"
#include <QString>
#include <QVariant>
#include <vector>

// One field's values over a run of rows: a typed array and a null bit per cell, so a large list
// costs a few dozen bytes per cell instead of a QVariant each. Text lives in one pool per column
// (UTF-16, offset and length per cell); a changed text is appended to the pool. Values come back
// in the form FieldType describes; a value the typed array cannot hold (a text in a number
// column) turns the column into plain variants rather than losing it.
class TypedColumn {
public:
    explicit TypedColumn(FieldType type);

    FieldType type() const { return m_type; }
    int size() const { return int(m_nulls.size()); }
    // Stores a value read from the database or set by code; row may be size() (a row more).
    void put(int row, const QVariant &v);
    QVariant get(int row) const;
    bool isNull(int row) const { return m_nulls[size_t(row)]; }
    void erase(int row);
    // Gives back what growing reserved, once the rows are read.
    void shrink();
    // True once a value turned the column into plain variants.
    bool holdsVariants() const { return m_kind == Var; }

private:
    enum Kind { Int, Real, Stamp, Text, Var };
    struct Ref { quint32 off; quint32 len; };
    static Kind kindOf(FieldType t);
    void grow();
    void toVariants();

    FieldType m_type;
    Kind m_kind;
    std::vector<bool> m_nulls;
    std::vector<qint64> m_ints;   // Int: the value; Stamp: Julian day * ms per day + ms of the day
    std::vector<double> m_reals;
    std::vector<Ref> m_refs;
    QString m_pool;
    std::vector<QVariant> m_vars;
};

// The rows of a list (or of one page of it) column by column.
class ColumnStore {
public:
    ColumnStore() = default;
    explicit ColumnStore(const std::vector<FieldType> &types);

    int columnCount() const { return int(m_cols.size()); }
    // The rows of the first column (all columns have as many once a row is complete).
    int rowCount() const { return m_cols.empty() ? 0 : m_cols.front().size(); }
    FieldType type(int column) const { return m_cols[size_t(column)].type(); }
    const TypedColumn &column(int column) const { return m_cols[size_t(column)]; }

    void put(int row, int column, const QVariant &v) { m_cols[size_t(column)].put(row, v); }
    QVariant get(int row, int column) const { return m_cols[size_t(column)].get(row); }
    // A row of NULLs at the end.
    void appendRow();
    void eraseRow(int row);
    void shrink();
    // The column's values read again as this type.
    void retype(int column, FieldType type);
    // Rows [from, from + count) as a store of their own.
    ColumnStore copy(int from, int count) const;

private:
    std::vector<TypedColumn> m_cols;
};
