/*
 * Keeps a table's values column by column in plain typed arrays, so that most cells need no
 * QVariant of their own. Each TypedColumn has a null flag per row and one array for its current
 * kind, both of the same length and indexed by row. put() converts a value to that kind; one that
 * doesn't fit turns the whole column into variants, so nothing is rounded or lost. ColumnStore
 * applies row operations to all its columns alike, which keeps their lengths equal.
 */
#include "data/ColumnStore.h"
#include "core/DateRules.h"
#include "data/Sql.h"
#include <QDateTime>
#include <cmath>
#include <limits>

namespace {
constexpr qint64 MsPerDay = 86400000;

// Wall-clock time as milliseconds, without a time zone. 1970-01-01 01:00 is Julian day 2,440,588,
// so 2,440,588 * 86,400,000 + 3,600,000 = 210,866,806,800,000.
qint64 encodeStamp(const QDateTime &dt)
{
    return dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
}
}

// m_type stays the declared type, while m_kind tells how the values are held and may later change
// to Var.
TypedColumn::TypedColumn(FieldType type) : m_type(type), m_kind(kindOf(type)) {}

TypedColumn::Kind TypedColumn::kindOf(FieldType t)
{
    switch (t) {
    case FieldType::String: return Text;
    case FieldType::Int: case FieldType::Bool: return Int;
    case FieldType::Double: case FieldType::Money: return Real;
    case FieldType::DateTime: return Stamp;
    default: return Var;
    }
}

// The new row starts as null, with a filler in the array of the current kind so that row numbers
// match in both.
void TypedColumn::grow()
{
    m_nulls.push_back(true);
    switch (m_kind) {
    case Int: case Stamp: m_ints.push_back(0); break;
    case Real: m_reals.push_back(0); break;
    case Text: m_refs.push_back({0, 0}); break;
    case Var: m_vars.emplace_back(); break;
    }
}

void TypedColumn::put(int row, const QVariant &v)
{
    // A row equal to size() appends; any other must already exist.
    if (row == size())
        grow();
    const size_t r = size_t(row);
    if (!v.isValid() || v.isNull()) {
        // The flag alone hides the old number or text, which stays in its array; a variant is
        // dropped to free what it holds.
        m_nulls[r] = true;
        if (m_kind == Var)
            m_vars[r] = QVariant();
        return;
    }
    if (m_kind == Var) {
        m_vars[r] = v;
        m_nulls[r] = false;
        return;
    }
    const int id = v.typeId();
    bool ok = true;
    switch (m_kind) {
    case Int: {
        qint64 x = 0;
        if (m_type == FieldType::Bool && id == QMetaType::QString)
            x = sqlBool(v) ? 1 : 0;
        else if (id == QMetaType::Double) {
            const double d = v.toDouble();
            // 3.0 is stored as 3, but 3.5 is refused and sends the column to variants. The limit
            // lies below 2^63, about 9.22e18, so accepted values fit.
            ok = d == std::floor(d) && std::fabs(d) < 9e18;
            x = qint64(d);
        } else
            x = v.toLongLong(&ok);
        if (m_type == FieldType::Bool)
            x = x != 0;
        if (ok)
            m_ints[r] = x;
        break;
    }
    case Real: {
        const double d = v.toDouble(&ok);
        if (ok)
            m_reals[r] = d;
        break;
    }
    case Stamp: {
        qint64 x = 0;
        if (id == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            ok = dt.isValid();
            x = ok ? encodeStamp(dt) : 0;
        } else if (id == QMetaType::QDate) {
            ok = v.toDate().isValid();
            x = ok ? v.toDate().toJulianDay() * MsPerDay : 0;
        } else if (id == QMetaType::QString) {
            const QString s = v.toString();
            if (!parseStampText(s, x)) {
                const QDateTime dt = parseDbDateTime(s);
                ok = dt.isValid();
                x = ok ? encodeStamp(dt) : 0;
            }
        } else {
            ok = false;
        }
        if (ok)
            m_ints[r] = x;
        break;
    }
    case Text: {
        const QString s = v.toString();
        // Refs hold 32-bit positions, so a pool that would outgrow them is a misfit like any
        // other.
        if (m_pool.size() + s.size() > std::numeric_limits<quint32>::max()) {
            ok = false;
            break;
        }
        // The offset is the pool's length before the append: with 10 characters stored, "abc" gets
        // {10, 3}. Overwriting a text leaves the old characters in the pool.
        m_refs[r] = {quint32(m_pool.size()), quint32(s.size())};
        m_pool.append(s);
        break;
    }
    case Var: break;
    }
    if (!ok) {
        // Converts the rows stored so far and sets m_kind to Var, so v is kept exactly as given
        // and later calls take the short branch above.
        toVariants();
        m_vars[r] = v;
    }
    m_nulls[r] = false;
}

QVariant TypedColumn::get(int row) const
{
    const size_t r = size_t(row);
    if (m_nulls[r])
        return m_kind == Var ? QVariant() : nullFieldValue(m_type);
    switch (m_kind) {
    case Int: return m_type == FieldType::Bool ? QVariant(m_ints[r] != 0) : FieldValues::intVariant(m_ints[r]);
    case Real: return QVariant(m_reals[r]);
    case Stamp: return QVariant(stampDateTime(m_ints[r]));
    // Copies the characters, so the result stays valid when the pool grows or moves.
    case Text: return QVariant(QString(m_pool.constData() + m_refs[r].off, m_refs[r].len));
    case Var: return m_vars[r];
    }
    return QVariant();
}

void TypedColumn::toVariants()
{
    // Filled before m_kind changes, because get() still has to read the old arrays.
    std::vector<QVariant> out;
    out.reserve(m_nulls.capacity());
    for (int r = 0; r < size(); ++r)
        out.push_back(m_nulls[size_t(r)] ? QVariant() : get(r));
    m_kind = Var;
    m_vars.swap(out);
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<qint64>().swap(m_ints);
    std::vector<double>().swap(m_reals);
    std::vector<Ref>().swap(m_refs);
    m_pool = QString();
}

// Later rows move up by one. A text's characters remain in the pool; just its reference goes.
void TypedColumn::erase(int row)
{
    m_nulls.erase(m_nulls.begin() + row);
    switch (m_kind) {
    case Int: case Stamp: m_ints.erase(m_ints.begin() + row); break;
    case Real: m_reals.erase(m_reals.begin() + row); break;
    case Text: m_refs.erase(m_refs.begin() + row); break;
    case Var: m_vars.erase(m_vars.begin() + row); break;
    }
}

void TypedColumn::shrink()
{
    m_nulls.shrink_to_fit();
    m_ints.shrink_to_fit();
    m_reals.shrink_to_fit();
    m_refs.shrink_to_fit();
    m_vars.shrink_to_fit();
    m_pool.squeeze();
}

ColumnStore::ColumnStore(const std::vector<FieldType> &types)
{
    m_cols.reserve(types.size());
    for (FieldType t : types)
        m_cols.emplace_back(t);
}

void ColumnStore::appendRow()
{
    for (TypedColumn &c : m_cols)
        c.put(c.size(), QVariant());
}

void ColumnStore::eraseRow(int row)
{
    for (TypedColumn &c : m_cols)
        c.erase(row);
}

void ColumnStore::shrink()
{
    for (TypedColumn &c : m_cols)
        c.shrink();
}

void ColumnStore::retype(int column, FieldType type)
{
    const TypedColumn &old = m_cols[size_t(column)];
    // Built apart and moved in at the end, as old refers to the very slot being replaced. Values
    // unfit for the new type turn col into variants.
    TypedColumn col(type);
    for (int r = 0; r < old.size(); ++r)
        col.put(r, old.get(r));
    col.shrink();
    m_cols[size_t(column)] = std::move(col);
}

// Rows from to from + count - 1 must exist. Each column starts again from its declared type, so
// one that had turned to variants is typed again if the copied rows allow it, and text pools hold
// just the copied texts.
ColumnStore ColumnStore::copy(int from, int count) const
{
    ColumnStore out;
    out.m_cols.reserve(m_cols.size());
    for (const TypedColumn &c : m_cols) {
        TypedColumn col(c.type());
        for (int r = 0; r < count; ++r)
            col.put(r, c.get(from + r));
        out.m_cols.push_back(std::move(col));
    }
    return out;
}
