#include "data/KeysetPager.h"
#include "data/ReadAhead.h"
#include "data/SqlText.h"
#include <QRegularExpression>
#include <algorithm>

using SqlText::quoted;

namespace {
// Sorting up to this many rows costs less than walking an order index past rows of others.
constexpr int FenceRows = 100000;
}

KeysetPager::KeysetPager(const List &list, const int &currentRow)
    : m_connection(list.connection), m_sql(list.sql), m_rowSql(list.rowSql), m_params(list.params),
      m_pageRows(std::max(1, list.pageRows)), m_columns(list.columns), m_current(currentRow),
      m_cache(PageCache::boundFor(list.pageRows))
{
    m_pg = Db::dialect(database()) == Dialect::Postgres;
}

KeysetPager::~KeysetPager() = default;

QSqlDatabase KeysetPager::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

KeysetPager::Count KeysetPager::count(const List &list, const QStringList &sums)
{
    QString what = QStringLiteral("COUNT(*)");
    for (const QString &f : sums)
        what += QStringLiteral(", SUM(q.") + f + QLatin1Char(')');
    Sql c(QSqlDatabase::database(list.connection, false));
    c.exec(QStringLiteral("SELECT ") + what + QStringLiteral(" FROM (") + (list.rowSql.isEmpty() ? list.sql : list.rowSql)
               + QStringLiteral(") q"),
           list.params);
    Count out;
    if (!c.next())
        return out;
    for (int i = 0; i < sums.size(); ++i)
        out.sums.insert(sums.at(i).toLower(), c.value(i + 1).isNull() ? 0.0 : c.value(i + 1).toDouble());
    out.rows = c.value(0).toInt();
    return out;
}

std::unique_ptr<KeysetPager> KeysetPager::create(const List &list, const int &currentRow)
{
    std::unique_ptr<KeysetPager> pager(new KeysetPager(list, currentRow));
    if (!pager->plan(list))
        return nullptr;
    return pager;
}

// The terms of the order (the key last), the page SELECT and whether the row SELECT serves.
bool KeysetPager::plan(const List &list)
{
    const QVector<Column> &cols = m_columns;
    // A column of the SELECT by the last part of its name; its name must be unique there.
    auto fieldOf = [&](const QString &col) {
        const QString name = col.mid(col.lastIndexOf(QLatin1Char('.')) + 1);
        int found = -1;
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0 || cols[i].rawName.compare(name, Qt::CaseInsensitive) == 0) {
                if (found >= 0)
                    return -1;
                found = i;
            }
        return found;
    };
    static const QRegularExpression termRx(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?)\\s*(COLLATE\\s+(?:\"[A-Za-z0-9_]+\"|[A-Za-z0-9_]+))?"
                       "\\s*(ASC|DESC)?\\s*(?:NULLS\\s+(FIRST|LAST))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const int k = fieldOf(list.keyField);
    if (k < 0)
        return false;
    QVector<Term> terms;
    QSet<int> used;
    if (!list.order.trimmed().isEmpty()) {
        for (const QString &part : SqlText::splitTopLevel(list.order, QLatin1Char(','))) {
            const auto m = termRx.match(part);
            if (!m.hasMatch())
                return false;
            const int f = fieldOf(m.captured(1));
            if (f < 0)
                return false;
            if (used.contains(f))
                continue;
            used.insert(f);
            Term t;
            t.field = f;
            t.key = f == k;
            t.desc = m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            // The back end's own NULL placement unless the term says it.
            t.nullsFirst = m.captured(4).isEmpty() ? (m_pg ? t.desc : !t.desc)
                                                   : m.captured(4).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
            // A collation orders the comparisons of the pages too.
            t.sql = QStringLiteral("q.") + quoted(cols[f].rawName)
                    + (m.captured(2).isEmpty() ? QString() : QLatin1Char(' ') + m.captured(2));
            terms << t;
        }
    }
    if (!used.contains(k)) {
        Term t;
        t.field = k;
        t.key = true;
        t.nullsFirst = !m_pg;
        t.sql = QStringLiteral("q.") + quoted(cols[k].rawName);
        terms << t;
    }
    QStringList selected;
    QSet<QString> names;
    for (const Column &c : cols)
        names.insert(c.rawName);
    const bool unique = names.size() == cols.size();
    for (int i = 0; unique && i < cols.size(); ++i) {
        // PostgreSQL dates come as text: the driver's own reading builds a local date-time
        // through the C library for every value.
        const QString col = QStringLiteral("q.") + quoted(cols[i].rawName);
        selected << (m_pg && cols[i].pgDate && cols[i].type == FieldType::DateTime ? Db::dateAsText(col) : col);
    }
    m_key = k;
    m_terms = terms;
    m_keySql = QStringLiteral("q.") + quoted(cols[k].rawName);
    // The row SELECT serves only when it holds the key and every order column.
    m_useRowSql = false;
    m_rowCols.clear();
    if (!m_rowSql.isEmpty()) {
        Sql q(database());
        q.exec(QStringLiteral("SELECT *") + rowsFrom() + QStringLiteral(" LIMIT 0"), m_params);
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m_rowCols.insert(r.fieldName(i).toLower());
        m_useRowSql = true;
        for (const Term &t : std::as_const(terms))
            m_useRowSql = m_useRowSql && m_rowCols.contains(cols[t.field].rawName.toLower());
        if (!m_useRowSql)
            m_rowCols.clear();
    }
    m_pageSelect = QStringLiteral("SELECT ") + (unique ? selected.join(QStringLiteral(", ")) : QStringLiteral("q.*"))
                   + QStringLiteral(" FROM (") + m_sql + QStringLiteral(") q");
    return true;
}

void KeysetPager::begin(int rows)
{
    m_rows = rows;
    // A list that is much of its table passes few rows of others on the index.
    m_fence = m_pg && m_useRowSql && m_rows <= FenceRows;
    if (m_fence) {
        const double tuples = Db::estimatedRows(m_columns[m_key].origin, database());
        m_fence = !(tuples > 0 && m_rows > tuples / 4);
    }
}

QString KeysetPager::rowsFrom() const
{
    // OFFSET 0 keeps PostgreSQL from merging the query into the page's: where the list is a
    // small part of its table, an index on the order column would have it walk the whole table.
    return QStringLiteral(" FROM (") + (m_rowSql.isEmpty() ? m_sql : m_rowSql)
           + (m_fence ? QStringLiteral(" OFFSET 0") : QString()) + QStringLiteral(") q");
}

QString KeysetPager::listFrom() const
{
    return m_useRowSql ? rowsFrom() : QStringLiteral(" FROM (") + m_sql + QStringLiteral(") q");
}

QString KeysetPager::orderSql(bool reversed) const
{
    QStringList out;
    for (const Term &t : m_terms) {
        const bool desc = t.desc != reversed;
        const bool nf = t.nullsFirst != reversed;
        QString s = t.sql + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // SQLite's own placement is left unsaid so that its indexes serve the order.
        if (m_pg || nf != !desc)
            s += nf ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        out << s;
    }
    return out.join(QStringLiteral(", "));
}

QString KeysetPager::exclusion(SqlParams &params) const
{
    if (m_excluded.empty())
        return QString();
    QStringList names;
    for (const auto &p : m_excluded) {
        names << QStringLiteral(":pg_x") + QString::number(params.size());
        params.push_back({names.last(), p.second});
    }
    return m_keySql + QStringLiteral(" NOT IN (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void KeysetPager::exclude(const QVariant &key)
{
    m_excluded.push_back({QString(), key});
}

void KeysetPager::include(const QVariant &key)
{
    for (auto it = m_excluded.begin(); it != m_excluded.end(); ++it)
        if (it->second == key) {
            m_excluded.erase(it);
            break;
        }
}

// The rows after the row with these order values (reversed: before it; inclusive: and the row
// itself), as conditions whose rows follow one another in that order: a NULL-last term gives a
// second run of its NULLs, so each run keeps a range the indexes can seek.
QStringList KeysetPager::segments(const QVector<QVariant> &vals, bool reversed, bool inclusive, SqlParams &params) const
{
    auto bind = [&](const QVariant &v) {
        const QString name = QStringLiteral(":pg_") + QString::number(params.size());
        params.push_back({name, v});
        return name;
    };
    auto either = [](const QString &a, const QString &b) {
        return a.isEmpty() ? b : QStringLiteral("(") + a + QStringLiteral(" OR ") + b + QStringLiteral(")");
    };
    const int n = int(m_terms.size());
    QString rest = inclusive ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
    for (int i = n - 1; i >= 1; --i) {
        const Term &t = m_terms[i];
        const bool desc = t.desc != reversed;
        const bool nf = t.nullsFirst != reversed;
        const QVariant &x = vals[i];
        QString gt, eq;
        if (x.isNull()) {
            gt = nf ? t.sql + QStringLiteral(" IS NOT NULL") : QString();
            eq = t.sql + QStringLiteral(" IS NULL");
        } else {
            gt = t.sql + (desc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + bind(x);
            if (!nf && !t.key)
                gt = QStringLiteral("(") + gt + QStringLiteral(" OR ") + t.sql + QStringLiteral(" IS NULL)");
            eq = t.sql + QStringLiteral(" = ") + bind(x);
        }
        if (i == n - 1 && inclusive)
            rest = either(gt, eq);
        else if (i == n - 1)
            rest = gt.isEmpty() ? QStringLiteral("1 = 0") : gt;
        else
            rest = either(gt, QStringLiteral("(") + eq + QStringLiteral(" AND ") + rest + QStringLiteral(")"));
    }
    const Term &t = m_terms[0];
    const bool desc = t.desc != reversed;
    const bool nf = t.nullsFirst != reversed;
    const QVariant &x = vals[0];
    if (x.isNull()) {
        const QString first = t.sql + QStringLiteral(" IS NULL AND ") + rest;
        if (nf)
            return {first, t.sql + QStringLiteral(" IS NOT NULL")};
        return {first};
    }
    const QString first = t.sql + (desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + bind(x) + QStringLiteral(" AND (")
                          + t.sql + (desc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + bind(x) + QStringLiteral(" OR (")
                          + t.sql + QStringLiteral(" = ") + bind(x) + QStringLiteral(" AND ") + rest + QStringLiteral("))");
    if (nf)
        return {first};
    return {first, t.sql + QStringLiteral(" IS NULL")};
}

QVector<QVariant> KeysetPager::termValues(const QSqlQuery &q) const
{
    QVector<QVariant> out;
    for (const Term &t : m_terms)
        out << q.value(t.field);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading pages

// Reads rows [start, start + count) of the list: after (backward: before) the row with the
// values *from, or by OFFSET from the nearer end when from is null.
void KeysetPager::fetch(int start, int count, const QVector<QVariant> *from, bool backward, bool inclusive)
{
    if (count <= 0)
        return;
    Fetched got;
    got.rows.reserve(size_t(count));
    if (from) {
        SqlParams params = m_params;
        const QStringList segs = segments(*from, backward, inclusive, params);
        for (const QString &seg : segs)
            readRows(got, count, seg, params, backward, 0);
    } else {
        readRows(got, count, QString(), m_params, backward, backward ? m_rows - (start + count) : start);
    }
    if (m_useRowSql)
        readRowsOfKeys(got);
    m_cache.insert(makePage(start, count, got, backward), m_current);
}

// The rows (or keys) the where condition selects, in the order (backward: reversed), until
// count are read.
void KeysetPager::readRows(Fetched &got, int count, const QString &where, SqlParams params, bool backward, int offset)
{
    const int have = m_useRowSql ? int(got.keys.size()) : int(got.rows.size());
    if (have >= count)
        return;
    QString text = m_useRowSql ? QStringLiteral("SELECT ") + m_keySql + rowsFrom() : m_pageSelect;
    const QString ex = exclusion(params);
    QStringList conds;
    if (!ex.isEmpty())
        conds << ex;
    if (!where.isEmpty())
        conds << where;
    if (!conds.isEmpty())
        text += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    text += QStringLiteral(" ORDER BY ") + orderSql(backward) + QStringLiteral(" LIMIT ") + QString::number(count - have);
    if (offset > 0)
        text += QStringLiteral(" OFFSET ") + QString::number(offset);
    Sql q(database());
    q.setForwardOnly(true);
    q.exec(text, params);
    QSqlQuery &qq = q.query();
    const int n = int(m_columns.size());
    while (qq.next()) {
        if (m_useRowSql) {
            got.keys << qq.value(0);
            continue;
        }
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = qq.value(i);
        got.rows.push_back(std::move(row));
    }
}

// The list's own SELECT for the keys the row SELECT found, its rows put in the order found.
void KeysetPager::readRowsOfKeys(Fetched &got)
{
    if (got.keys.isEmpty())
        return;
    SqlParams params = m_params;
    QStringList names;
    for (const QVariant &k : std::as_const(got.keys)) {
        names << QStringLiteral(":pg_k") + QString::number(names.size());
        params.push_back({names.last(), k});
    }
    Sql q(database());
    q.setForwardOnly(true);
    q.exec(m_pageSelect + QStringLiteral(" WHERE ") + m_keySql + QStringLiteral(" IN (") + names.join(QStringLiteral(", "))
               + QStringLiteral(")"),
           params);
    QHash<QString, QVector<QVariant>> byKey;
    QSqlQuery &qq = q.query();
    const int n = int(m_columns.size());
    while (qq.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = qq.value(i);
        byKey.insert(FieldValues::keyText(row[m_key]), std::move(row));
    }
    for (const QVariant &k : std::as_const(got.keys)) {
        auto it = byKey.find(FieldValues::keyText(k));
        if (it != byKey.end())
            got.rows.push_back(std::move(*it));
    }
}

std::unique_ptr<Page> KeysetPager::makePage(int start, int count, Fetched &got, bool backward) const
{
    if (backward)
        std::reverse(got.rows.begin(), got.rows.end());
    auto page = std::make_unique<Page>();
    page->start = start;
    page->count = count;
    page->exactEnds = int(got.rows.size()) == count;
    // Rows gone meanwhile leave empty rows (forward at the end, backward at the start) until
    // the list is read again.
    const int pad = count - int(got.rows.size());
    const int n = int(m_columns.size());
    const int terms = int(m_terms.size());
    std::vector<FieldType> types;
    types.reserve(size_t(n));
    for (const Column &c : m_columns)
        types.push_back(c.type);
    page->rows = ColumnStore(types);
    page->order.resize(size_t(count) * terms);
    for (int r = 0; r < count; ++r) {
        const int g = backward ? r - pad : r;
        const bool have = g >= 0 && g < int(got.rows.size());
        for (int i = 0; i < n; ++i)
            page->rows.put(r, i, have ? got.rows[size_t(g)][i] : QVariant());
        if (have)
            for (int t = 0; t < terms; ++t)
                page->order[size_t(r) * terms + t] = got.rows[size_t(g)][m_terms[t].field];
    }
    page->rows.shrink();
    return page;
}

// The page of the walk that starts at row, ending before gapEnd; null when the walk cannot
// serve the row.
Page *KeysetPager::streamedPage(int row, int gapEnd)
{
    // A jump far ahead is read as usual.
    if (row - m_stream->position() > std::max(16384, 4 * m_pageRows))
        return nullptr;
    std::unique_ptr<Page> page = m_stream->pageAt(row, gapEnd - row);
    if (!page)
        return nullptr;   // rows went missing meanwhile: read as usual
    return &m_cache.insert(std::move(page), m_current);
}

Page &KeysetPager::pageFor(int row)
{
    if (Page *p = m_cache.find(row))
        return *p;
    const PageCache::Gap gap = m_cache.gapAt(row, m_rows);
    if (m_stream)
        if (Page *p = streamedPage(row, gap.end))
            return *p;
    const int ps = m_pageRows;
    const int terms = int(m_terms.size());
    if (gap.before && gap.before->exactEnds && row - gap.start < ps) {
        const QVector<QVariant> vals = gap.before->values(gap.before->count - 1, terms);
        fetch(gap.start, std::min(ps, gap.end - gap.start), &vals, false, false);
    } else if (gap.after && gap.after->exactEnds && gap.end - row <= ps) {
        const int n = std::min(ps, gap.end - gap.start);
        const QVector<QVariant> vals = gap.after->values(0, terms);
        fetch(gap.end - n, n, &vals, true, false);
    } else {
        const int s = std::max(gap.start, row - row % ps);
        const int e = std::min(gap.end, s + ps);
        fetch(s, e - s, nullptr, s > m_rows - e, false);
    }
    return *m_cache.find(row);
}

void KeysetPager::hold(int first, int count)
{
    const int end = std::min(m_rows, first + count);
    const int terms = int(m_terms.size());
    for (int r = std::max(0, first); r < end;) {
        if (const Page *p = m_cache.find(r)) {
            r = p->start + p->count;
            continue;
        }
        const PageCache::Gap gap = m_cache.gapAt(r, m_rows);
        const int e = std::min(end, gap.end);
        if (gap.before && gap.before->exactEnds && gap.start == r) {
            const QVector<QVariant> vals = gap.before->values(gap.before->count - 1, terms);
            fetch(r, e - r, &vals, false, false);
        } else if (gap.after && gap.after->exactEnds && gap.end == e) {
            const QVector<QVariant> vals = gap.after->values(0, terms);
            fetch(r, e - r, &vals, true, false);
        } else {
            fetch(r, e - r, nullptr, r > m_rows - e, false);
        }
        r = e;
    }
}

void KeysetPager::pin(int row)
{
    pageFor(row).pinned = true;
}

void KeysetPager::removeRow(int row)
{
    pageFor(row);
    m_cache.removeRow(row, int(m_terms.size()));
    --m_rows;
    m_sums.clear();
}

void KeysetPager::dropPages()
{
    m_stream.reset();   // its rows are placed by the pages held
    m_cache.clear();
}

void KeysetPager::setColumnType(int column, FieldType type)
{
    dropPages();
    m_columns[column].type = type;
}

// Holds a page from row pos (whose order values are vals) on, unless pos is held already.
void KeysetPager::loadPageAt(int pos, const QVector<QVariant> &vals)
{
    const PageCache::Gap gap = m_cache.gapAt(pos, m_rows);
    if (gap.before && pos < gap.start)
        return;
    fetch(pos, std::min(m_pageRows, gap.end - pos), &vals, false, true);
}

// ---------------------------------------------------------------------------------------------
// Counts, places and sums by the database

int KeysetPager::countBefore(const QVector<QVariant> &vals)
{
    SqlParams params = m_params;
    QStringList segs = segments(vals, true, false, params);
    // The runs are disjoint. Where an index leads with the order column each is counted on its
    // own and keeps its index range (one OR over both would have SQLite collect every row id to
    // drop doubles); without one, each run would be a scan of the list, so one scan counts both.
    if (segs.size() > 1 && !leadIndexed())
        segs = QStringList{QStringLiteral("((") + segs.join(QStringLiteral(") OR (")) + QStringLiteral("))")};
    QStringList counts;
    for (const QString &seg : std::as_const(segs)) {
        const QString ex = exclusion(params);
        counts << QStringLiteral("(SELECT COUNT(*)") + listFrom() + QStringLiteral(" WHERE ")
                      + (ex.isEmpty() ? QString() : ex + QStringLiteral(" AND ")) + seg + QStringLiteral(")");
    }
    return Sql::scalar(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), params, database()).toInt();
}

bool KeysetPager::leadIndexed()
{
    if (m_leadIndexed < 0) {
        // Unknown (a computed column, no table of origin): taken as indexed, which counts as before.
        const int f = m_terms.isEmpty() ? -1 : m_terms[0].field;
        m_leadIndexed = f < 0 || Db::leadsAnIndex(m_columns[f].origin, m_columns[f].rawName, database()) ? 1 : 0;
    }
    return m_leadIndexed == 1;
}

// The position of the first row of the list matching where (on the paged query's columns, or
// the row SELECT's), its page then held; -1 when none does.
int KeysetPager::positionOf(const QString &where, SqlParams params, bool inRowSql)
{
    QString text;
    if (inRowSql) {
        QStringList cols;
        for (const Term &t : std::as_const(m_terms))
            cols << t.sql;
        text = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + rowsFrom();
    } else {
        text = m_pageSelect;
    }
    text += QStringLiteral(" WHERE ");
    const QString ex = exclusion(params);
    if (!ex.isEmpty())
        text += ex + QStringLiteral(" AND ");
    text += QStringLiteral("(") + where + QStringLiteral(") ORDER BY ") + orderSql(false) + QStringLiteral(" LIMIT 1");
    Sql q(database());
    q.setForwardOnly(true);
    q.exec(text, params);
    if (!q.next())
        return -1;
    QVector<QVariant> vals;
    if (inRowSql) {
        for (int t = 0; t < m_terms.size(); ++t)
            vals << q.value(t);
    } else {
        vals = termValues(q.query());
    }
    q.query().finish();
    const int pos = countBefore(vals);
    if (pos >= m_rows)
        return -1;   // others added rows before it meanwhile
    loadPageAt(pos, vals);
    return pos;
}

int KeysetPager::findFirst(int column, FieldType type, const QVariant &value, Match how)
{
    const QString raw = m_columns[column].rawName;
    QString col = QStringLiteral("q.") + quoted(raw);
    const bool inRows = m_useRowSql && m_rowCols.contains(raw.toLower());
    QString where;
    SqlParams params = m_params;
    switch (how) {
    case Match::Null:
        where = col + QStringLiteral(" IS NULL");
        break;
    case Match::Text:
    case Match::TextNoCase:
        if (type == FieldType::Variant && m_pg)
            col = QStringLiteral("CAST(") + col + QStringLiteral(" AS text)");
        where = how == Match::TextNoCase ? QStringLiteral("lower(") + col + QStringLiteral(") = lower(:pg_v)")
                                         : col + QStringLiteral(" = :pg_v");
        params.push_back({QStringLiteral(":pg_v"), value.toString()});
        break;
    case Match::Value:
        where = col + QStringLiteral(" = :pg_v");
        params.push_back({QStringLiteral(":pg_v"), type == FieldType::Bool && !m_pg ? QVariant(value.toBool() ? 1 : 0) : value});
        break;
    }
    return positionOf(where, params, inRows);
}

int KeysetPager::findKey(const QVariant &key)
{
    return positionOf(m_keySql + QStringLiteral(" = :pg_key"), {{QStringLiteral(":pg_key"), key}}, m_useRowSql);
}

double KeysetPager::sum(int column, FieldType type)
{
    auto it = m_sums.find(column);
    if (it != m_sums.end())
        return *it;
    const QString raw = m_columns[column].rawName;
    const QString col = QStringLiteral("q.") + quoted(raw);
    SqlParams params = m_params;
    const QString ex = exclusion(params);
    const QString what = type == FieldType::Bool ? QStringLiteral("CASE WHEN ") + col + QStringLiteral(" THEN 1 ELSE 0 END") : col;
    // A column the row SELECT holds is summed there, without the joins the list shows.
    const bool inRows = m_useRowSql && m_rowCols.contains(raw.toLower());
    const QVariant v = Sql::scalar(QStringLiteral("SELECT SUM(") + what + QStringLiteral(")")
                                       + (inRows ? rowsFrom() : QStringLiteral(" FROM (") + m_sql + QStringLiteral(") q"))
                                       + (ex.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ex),
                                   params, database());
    return *m_sums.insert(column, v.isNull() ? 0.0 : v.toDouble());
}

// ---------------------------------------------------------------------------------------------
// Read-ahead

void KeysetPager::startReadAhead(int from)
{
    if (m_stream || from < 0 || from >= m_rows)
        return;
    QSqlDatabase db = database();
    const QString file = db.databaseName();
    if (!db.isOpen() || (!m_pg && (file.isEmpty() || file.contains(QLatin1String(":memory:")))))
        return;   // nothing another connection could open
    if (TransactionDepth(db) > 0)
        return;   // another connection would not see the transaction's changes
    ReadAhead::Walk walk;
    walk.connection = m_connection;
    walk.params = m_params;
    walk.text = m_pageSelect;
    const QString ex = exclusion(walk.params);
    if (!ex.isEmpty())
        walk.text += QStringLiteral(" WHERE ") + ex;
    walk.text += QStringLiteral(" ORDER BY ") + orderSql(false);
    if (from > 0)
        walk.text += (m_pg ? QString() : QStringLiteral(" LIMIT -1")) + QStringLiteral(" OFFSET ") + QString::number(from);
    for (const Column &c : std::as_const(m_columns))
        walk.types.push_back(c.type);
    for (const Term &t : std::as_const(m_terms))
        walk.termFields.push_back(t.field);
    walk.pageRows = m_pageRows;
    walk.rows = m_rows - from;
    walk.postgres = m_pg;
    walk.from = from;
    m_stream = std::make_unique<ReadAhead>(std::move(walk));
}

void KeysetPager::stopReadAhead()
{
    m_stream.reset();
}
