/*
 * Keeps the rows of one SELECT with a cursor, an edit buffer and write-back to one table. open()
 * reads into a local Opened, and install() puts it in place and sends the signals. When a
 * KeysetPager serves the query's rows, m_cols holds just the rows added here, which follow the
 * pager's. Changes to the current row wait in m_pending, over the stored values, until post()
 * writes them to the database and then into the row, or cancel() drops them. Query columns come
 * first in m_fields and the extra fields after them, so a field index less m_dataFields is an
 * index into m_extras.
 */
#include "data/DataSet.h"
#include "data/KeysetPager.h"
#include "data/SqlText.h"
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <stdexcept>

using SqlText::isColumnRef;
using SqlText::isIdentifier;

// A calculated or lookup field, kept apart from the query's columns so that it outlives close()
// and open(). A calculated field uses calc; a lookup field uses list, from key text to shown text,
// which is filled from listSql when fromQuery is set. keyIndex is worked out by rebuildFields()
// and is -1 when the key field is absent.
struct DataSet::Extra {
    Field field;
    CalcFn calc;
    QHash<QString, QString> list;
    QString listSql;
    SqlParams listParams;
    bool fromQuery = false;
    int keyIndex = -1;
};

// ---------------------------------------------------------------------------------------------

DataSet::DataSet(QObject *parent) : DataSet(QString::fromLatin1(Db::MainName), parent) {}

DataSet::DataSet(const QString &connectionName, QObject *parent)
    : QObject(parent), m_connection(connectionName)
{
}

// Defined here because Extra is complete only in this file, and deleting the owned extras needs
// the complete type.
DataSet::~DataSet() = default;

QSqlDatabase DataSet::database() const
{
    // The false keeps Qt from opening a closed connection as a side effect of asking for it.
    return QSqlDatabase::database(m_connection, false);
}

void DataSet::setSql(const QString &selectText)
{
    m_sql = selectText;
}

// The order goes into the SQL as text, so the whitelist's own spelling is used and not the
// argument. "name" matches an entry "d.Name" by the part after the dot, and the first match wins.
// A blank field clears the order; an unknown one returns false and keeps the previous order. The
// rows move only at the next open() or resort().
bool DataSet::setSortField(const QString &field, bool ascending, const QStringList &whitelist)
{
    if (field.trimmed().isEmpty()) {
        m_orderBy.clear();
        return true;
    }
    QString col;
    for (const QString &w : whitelist) {
        const QString last = w.mid(w.lastIndexOf(QLatin1Char('.')) + 1);
        if (w.compare(field, Qt::CaseInsensitive) == 0 || last.compare(field, Qt::CaseInsensitive) == 0) {
            col = w;
            break;
        }
    }
    if (col.isEmpty() || !isColumnRef(col))
        return false;
    // SQLite sorts NULLs first ascending and last descending; PostgreSQL the other way round, so
    // it is told (its indexes are declared NULLS FIRST to serve both directions).
    if (Db::dialect(database()) == Dialect::Postgres)
        m_orderBy = col + (ascending ? QStringLiteral(" ASC NULLS FIRST") : QStringLiteral(" DESC NULLS LAST"));
    else
        m_orderBy = col + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    return true;
}

void DataSet::setKeyField(const QString &field)
{
    // The name is checked because writeRow() and remove() build their WHERE clause around the key
    // column.
    if (!field.isEmpty() && !isIdentifier(field))
        throw std::invalid_argument("DataSet: bad key name");
    m_keyField = field;
}

void DataSet::setTieBreak(const QStringList &columns)
{
    for (const QString &c : columns)
        if (!isColumnRef(c))
            throw std::invalid_argument("DataSet: bad tie-break column");
    m_tieBreak = columns;
}

int DataSet::autoPageRows() { return 10000; }

QString DataSet::effectiveOrder() const
{
    QStringList terms;
    QSet<QString> named;
    if (!m_orderBy.trimmed().isEmpty()) {
        terms << m_orderBy;
        // Only the first word of each term is the column; the direction and the NULLS part after
        // it are cut off.
        for (const QString &t : SqlText::splitTopLevel(m_orderBy, QLatin1Char(',')))
            named.insert(t.trimmed().section(QLatin1Char(' '), 0, 0).toLower());
    }
    const bool pg = Db::dialect(database()) == Dialect::Postgres;
    for (const QString &c : m_tieBreak)
        if (!named.contains(c.toLower()))
            terms << c + (pg ? QStringLiteral(" ASC NULLS FIRST") : QStringLiteral(" ASC"));
    return terms.join(QStringLiteral(", "));
}

void DataSet::setUpdateTable(const QString &table, const QString &keyField, bool keyByDatabase)
{
    if (!table.isEmpty() && (!isIdentifier(table) || !isIdentifier(keyField)))
        throw std::invalid_argument("DataSet: bad update table or key name");
    m_updateTable = table;
    m_keyField = keyField;
    m_keyByDatabase = keyByDatabase;
    // The cached columns belong to the previous table; ensureTableInfo() reads the new table's at
    // the next open or write.
    m_tableCols.clear();
    m_tableColsLoaded = false;
}

// Loads the update table's columns once and checks the table and its key against them. The flag is
// set last, so a call that throws is tried again the next time. The map is looked up by lower-case
// names.
void DataSet::ensureTableInfo()
{
    if (m_updateTable.isEmpty() || m_tableColsLoaded)
        return;
    m_tableCols = Db::tableColumns(m_updateTable, database());
    if (m_tableCols.isEmpty())
        throw std::invalid_argument("DataSet: unknown update table " + m_updateTable.toStdString());
    if (!m_tableCols.contains(m_keyField.toLower()))
        throw std::invalid_argument("DataSet: unknown key column " + m_keyField.toStdString());
    m_tableColsLoaded = true;
}

// ---------------------------------------------------------------------------------------------
// Opening

void DataSet::open()
{
    if (m_sql.trimmed().isEmpty())
        throw std::logic_error("DataSet: no SELECT text");
    QSqlDatabase db = database();
    const QString text = selectText();
    // A list that may be paged is first read up to the length that pages it.
    const bool mayPage = m_paging != Paging::Never && !m_keyField.isEmpty() && !SqlText::hasOwnLimit(m_sql);
    // A list with a row SELECT pages at any length: its joins then run for the rows shown alone.
    const int probe = (m_paging == Paging::Always || !m_rowSql.isEmpty()) ? 1 : autoPageRows() + 1;

    // The old rows go before the new ones are read.
    if (m_pager)
        m_pager->dropPages();
    // The result is gathered here and not in the members, so listeners hear nothing until all of
    // it has been read. If a step fails, close() leaves an empty, closed set and the exception
    // goes on to the caller.
    Opened o;
    try {
        // The table's columns are read again at each open, so a table changed in the meantime is
        // seen as it is now.
        m_tableColsLoaded = false;
        ensureTableInfo();
        // With a row SELECT the count decides, and a long list's own SELECT runs for its
        // columns alone (its joins would cost more than the rows they add to).
        const int counted = mayPage && !m_rowSql.isEmpty() ? countRows(o) : -1;
        // Without a row SELECT and without Paging::Always, probe is 10001: a list of 10000 rows
        // comes back complete and stays in memory, while the 10001st row shows that it must be
        // paged. With a row SELECT the count is known already: 1 or more makes this a run for the
        // columns alone, 0 lets the plain text run.
        QString first = text;
        if (counted >= probe)
            first += QStringLiteral(" LIMIT 0");
        else if (mayPage && counted < 0)
            first += QStringLiteral(" LIMIT ") + QString::number(probe);
        Sql q(db);
        q.setForwardOnly(true);
        // A run with LIMIT 0 reads no rows, so there are no dates worth reading as text.
        const QSqlRecord rec = execFirst(q, first, counted < probe);
        const QVector<Db::ResultColumn> columns = Db::resultColumns(q.query(), rec, m_sql, m_updateTable, m_tableCols, db);
        o.fields = fieldsOf(columns);
        std::vector<FieldType> types;
        for (const Field &f : std::as_const(o.fields))
            types.push_back(f.type);
        o.rows = ColumnStore(types);
        o.count = loadRows(q.query(), o.rows);
        if (mayPage && (o.count >= probe || counted >= probe)) {
            // The probe's result is ended before the pager runs its own queries. The rows read so
            // far are dropped as well, since the pager delivers them again and m_cols must start
            // empty behind it.
            q.query().finish();
            o.rows = ColumnStore(types);
            o.count = 0;
            o.pager = startPaging(columns, o.fields);
            if (o.pager) {
                // A count already taken for the row SELECT is used again instead of being queried
                // twice.
                o.pager->begin(counted >= 0 ? counted : countRows(o));
            } else {
                // Not pageable after all: read it whole.
                Sql all(db);
                all.setForwardOnly(true);
                all.exec(text, m_params);
                o.count = loadRows(all.query(), o.rows);
            }
        }
        o.rows.shrink();
        // Lookup lists are reloaded inside the try, so a failing list query closes the set like a
        // failing SELECT.
        for (auto &e : m_extras)
            if (e->fromQuery)
                loadLookup(*e);
    } catch (...) {
        close();
        throw;
    }
    install(o);
}

// Names the columns whose totals are to be fetched together with the row count of a paged list.
// install() stores them in the pager by field index.
void DataSet::setCountedSums(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!isIdentifier(f))
            throw std::invalid_argument("DataSet: bad sum column");
    m_countedSums = fields;
}

// Opens the list again in its new order without counting it again. Order changes neither the count
// nor the sums, so both are kept if the SELECT and its parameters are the same and no row was
// posted, added, removed or excluded since the count.
void DataSet::resort()
{
    const bool keep = m_open && m_pager && m_counted && m_rows == m_pager->rows() && !m_pager->excludesRows()
                      && m_sql == m_countedSql && m_params == m_countedParams;
    // -1 means nothing kept. countRows() and install() read these two members during open(), so
    // they are reset right after it, also when it throws; otherwise a later open() would take an
    // outdated count.
    m_keptRows = keep ? m_pager->rows() : -1;
    m_keptSums = keep ? m_pager->sums() : QHash<int, double>();
    try {
        open();
    } catch (...) {
        m_keptRows = -1;
        throw;
    }
    m_keptRows = -1;
    m_keptSums.clear();
}

QString DataSet::selectText() const
{
    const QString order = effectiveOrder();
    return order.isEmpty() ? m_sql : m_sql + QStringLiteral(" ORDER BY ") + order;
}

QSqlRecord DataSet::execFirst(Sql &q, const QString &text, bool datesAsText)
{
    if (datesAsText && Db::dialect(database()) == Dialect::Postgres)
        return execReadingDatesAsText(q, text);
    q.exec(text, m_params);
    return q.record();
}

// PostgreSQL: runs a SELECT whose rows are read here. Once its columns are known (from the last
// run of the same SELECT text: a requery, a refresh, the next record of a detail list), its
// dates come as text, decoded without the driver's local-time conversion of every value, as
// the pages read them; the first run reads them as the driver gives them, with no statement
// more. Returns the columns as the SELECT itself gives them.
QSqlRecord DataSet::execReadingDatesAsText(Sql &q, const QString &text)
{
    // A different SELECT text makes the remembered columns worthless: it runs as it stands once,
    // and its record is kept for the next run.
    if (m_wholeSql != m_sql) {
        q.exec(text, m_params);
        m_wholeRecord = q.record();
        m_wholeSql = m_sql;
        return m_wholeRecord;
    }
    // Types set through setFieldType() count here too, so a column the caller turned into
    // something other than DateTime is not treated as one.
    const QString select = Db::selectWithDatesAsText(text, m_wholeRecord, SqlText::hasOwnLimit(m_sql), [this](const QSqlField &f) {
        return typeSetFor(f.name(), Db::resultType(f, Dialect::Postgres)) == FieldType::DateTime;
    });
    // An empty text means there is no rewritten SELECT to run, so the plain one is used.
    if (select.isEmpty()) {
        q.exec(text, m_params);
        return q.record();
    }
    q.exec(select, m_params);
    // The rewritten query would describe its dates as text columns, so the record of the plain run
    // is returned in its place.
    return m_wholeRecord;
}

// The fields of the SELECT's columns, with the types the caller set.
QVector<DataSet::Field> DataSet::fieldsOf(const QVector<Db::ResultColumn> &columns) const
{
    QVector<Field> out;
    out.reserve(columns.size());
    for (const Db::ResultColumn &c : columns) {
        Field f;
        f.name = c.name;
        f.caption = c.name;
        f.type = typeSetFor(c.name, c.type);
        f.maxLength = c.maxLength;
        // A range taken from the database column only makes sense for number types; a column the
        // caller set to text gets none.
        if (f.type == FieldType::Int || f.type == FieldType::Double || f.type == FieldType::Money)
            f.range = c.range;
        out.push_back(f);
    }
    return out;
}

// Appends the remaining rows of q behind those already in the store and returns the new total. The
// row index count is one past the end, which put() accepts as a new cell.
int DataSet::loadRows(QSqlQuery &q, ColumnStore &rows) const
{
    const int n = rows.columnCount();
    int count = rows.rowCount();
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            rows.put(count, i, q.value(i));
        ++count;
    }
    return count;
}

// The rows of a list to be paged and the totals asked for with them (setCountedSums), or the
// count resort() kept.
int DataSet::countRows(Opened &o) const
{
    // resort() has a valid count: no query is run and o.sums stays empty.
    if (m_keptRows >= 0)
        return m_keptRows;
    KeysetPager::Count c = KeysetPager::count({m_connection, m_sql, m_rowSql, m_params, {}, {}, 0, {}}, m_countedSums);
    o.sums = std::move(c.sums);
    return c.rows;
}

// The pager of a long list (null when the list cannot be paged).
std::unique_ptr<KeysetPager> DataSet::startPaging(const QVector<Db::ResultColumn> &columns, const QVector<Field> &fields) const
{
    KeysetPager::List list{m_connection, m_sql, m_rowSql, m_params, m_keyField, effectiveOrder(), m_pageSize, {}};
    // columns[i] and fields[i] are the same column, since fieldsOf() keeps the order. The type
    // comes from fields because that one includes the caller's setting.
    for (int i = 0; i < columns.size(); ++i)
        list.columns.push_back({fields[i].name, columns[i].rawName, fields[i].type, columns[i].pgDate, columns[i].origin});
    return KeysetPager::create(list, m_recNo);
}

// Puts a completely read result in place. The members are all set between aboutToReset() and
// reset(), so a listener that reads the set on reset() finds rows, fields and cursor in agreement.
void DataSet::install(Opened &o)
{
    const State old = m_state;
    emit aboutToReset();
    std::swap(m_cols, o.rows);
    m_baseFields = o.fields;
    m_pager = std::move(o.pager);
    m_dataFields = int(m_baseFields.size());
    m_rows = m_pager ? m_pager->rows() : o.count;
    m_counted = m_pager != nullptr;
    m_countedSql = m_sql;
    m_countedParams = m_params;
    // Kept sums go by field index, which still fits because resort() keeps them only for an
    // unchanged SELECT.
    if (m_pager && m_keptRows >= 0)
        for (auto it = m_keptSums.cbegin(); it != m_keptSums.cend(); ++it)
            m_pager->setSum(it.key(), it.value());
    m_recNo = m_rows > 0 ? 0 : -1;
    m_state = Browse;
    m_pending.clear();
    m_inputErrors.clear();
    m_open = true;
    rebuildFields();
    // The counted sums come by column name, so they can be stored only after rebuildFields() has
    // filled the name index. Names that are not query columns are passed over.
    for (auto it = o.sums.cbegin(); m_pager && it != o.sums.cend(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0 && f < m_dataFields)
            m_pager->setSum(f, it.value());
    }
    emit reset();
    if (old != Browse)
        emit stateChanged(Browse);
    emit currentChanged(m_recNo);
    // refresh() sets m_quietOpen because it still has to find its row; it calls afterScroll
    // itself, once, at the final position.
    if (!m_quietOpen && afterScroll)
        afterScroll(*this);
}

int DataSet::rowsHeld() const
{
    if (!m_pager)
        return m_rows;
    // The first difference is the number of rows added here. With 50000 rows in the query, 2 added
    // and 400 held by the pager the result is 402.
    return m_rows - m_pager->rows() + m_pager->rowsHeld();
}

int DataSet::dbRows() const
{
    return m_pager ? m_pager->rows() : 0;
}

// Finds the store that holds a row and the row's index in it. The pager's rows come first, then
// the added ones: with 20000 rows in the pager, row 20003 is row 3 of m_cols. Without a pager both
// indexes are the same.
const ColumnStore &DataSet::rowStore(int row, int &at) const
{
    if (!m_pager || row >= m_pager->rows()) {
        at = m_pager ? row - m_pager->rows() : row;
        return m_cols;
    }
    return m_pager->rowsAt(row, at);
}

ColumnStore &DataSet::rowStore(int row, int &at)
{
    // Casting const away is allowed here because this overload is called on a DataSet that is not
    // const itself.
    return const_cast<ColumnStore &>(std::as_const(*this).rowStore(row, at));
}

void DataSet::holdRows(int first, int count) const
{
    // The range is cut at the pager's end, since added rows are in memory anyway: with 20000 rows
    // in the pager, 50 rows from 19990 hold 10.
    if (m_pager)
        m_pager->hold(first, std::min(first + count, m_pager->rows()) - first);
}

// Reading ahead lasts as long as this object, so a loop left by return or exception ends it too.
DataSet::SequentialRead::SequentialRead(const DataSet &ds, int from) : m_ds(ds)
{
    if (ds.m_pager)
        ds.m_pager->startReadAhead(from);
}

DataSet::SequentialRead::~SequentialRead()
{
    // Tested again because the set may have been closed, and the pager dropped, since the
    // constructor ran.
    if (m_ds.m_pager)
        m_ds.m_pager->stopReadAhead();
}

// Empties the set but keeps the SELECT, parameters, field settings and extra fields, so open() can
// follow directly. After rebuildFields() only the extra fields remain listed.
void DataSet::close()
{
    const State old = m_state;
    emit aboutToReset();
    m_cols = ColumnStore();
    m_pager.reset();
    m_baseFields.clear();
    m_dataFields = 0;
    m_rows = 0;
    m_recNo = -1;
    m_state = Browse;
    m_pending.clear();
    m_inputErrors.clear();
    m_open = false;
    rebuildFields();
    emit reset();
    if (old != Browse)
        emit stateChanged(Browse);
    emit currentChanged(-1);
}

void DataSet::requery(const SqlParams &params)
{
    m_params = params;
    open();
}

// Reads the list again and returns to the same record by its key, as the row may have moved. A
// pending edit is posted first, so that its values are in the database before they are read.
void DataSet::refresh()
{
    if (!m_open) {
        open();
        return;
    }
    postIfEditing();
    const int k = keyIndex();
    const int oldRow = m_recNo;
    // Remembered before open() replaces the rows; without a key field or a current row it stays
    // invalid and the position alone decides.
    const QVariant key = (k >= 0 && oldRow >= 0) ? storedAt(oldRow, k) : QVariant();
    m_quietOpen = true;
    try {
        open();
    } catch (...) {
        m_quietOpen = false;
        throw;
    }
    m_quietOpen = false;
    int row = -1;
    if (key.isValid() && !key.isNull() && m_pager) {
        // The pager searches for the key itself, which spares walking through all pages as the
        // loop below does with rows in memory.
        row = m_pager->findKey(key);
    } else if (key.isValid() && !key.isNull()) {
        for (int r = 0; r < m_rows; ++r)
            if (storedAt(r, k) == key) {
                row = r;
                break;
            }
    }
    // The record is gone or had no key, so the old position is used, cut to the new length: old
    // row 9 in a list of 5 gives row 4.
    if (row < 0 && m_rows > 0)
        row = std::clamp(oldRow, 0, m_rows - 1);
    // open() has already signalled row 0, or -1 for an empty list, so a signal is needed only for
    // another row.
    if (row != m_recNo) {
        m_recNo = row;
        emit currentChanged(row);
    }
    if (afterScroll)
        afterScroll(*this);
}

// ---------------------------------------------------------------------------------------------
// Fields

FieldType DataSet::typeSetFor(const QString &name, FieldType type) const
{
    const auto s = m_settings.constFind(name.toLower());
    return s != m_settings.cend() && s->typeSet ? s->type : type;
}

// Lays the caller's settings over a field. Each one has an "unset" mark, a null caption, -1 for
// length and read-only, or a flag for type and range, so what was not set keeps the database's
// value.
void DataSet::applySettings(Field &f) const
{
    const auto s = m_settings.constFind(f.name.toLower());
    if (s == m_settings.cend())
        return;
    if (!s->caption.isNull())
        f.caption = s->caption;
    if (s->maxLength >= 0)
        f.maxLength = s->maxLength;
    if (s->readOnly >= 0)
        f.readOnly = s->readOnly != 0;
    // A lookup field shows text from its list, so it stays String whatever type was set.
    if (s->typeSet && f.kind != FieldKind::Lookup)
        f.type = s->type;
    if (s->rangeSet)
        f.range = s->range;
}

// Builds m_fields anew from the untouched m_baseFields and the extras, so settings are laid over
// the original values and never over earlier settings. It must run after every change to the base
// fields, extras or settings, because the name index and the key positions are worked out here as
// well.
void DataSet::rebuildFields()
{
    m_fields.clear();
    m_fieldByName.clear();
    for (Field f : std::as_const(m_baseFields)) {
        applySettings(f);
        m_fields.push_back(f);
    }
    for (auto &e : m_extras) {
        Field f = e->field;
        applySettings(f);
        // No setting can make a calculated or lookup field editable: setValue() refuses them.
        if (f.kind != FieldKind::Data)
            f.readOnly = true;
        m_fields.push_back(f);
    }
    // When two columns of the SELECT share a name, the first one keeps it; the second is reached
    // by index only.
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldByName.contains(m_fields[i].name.toLower()))
            m_fieldByName.insert(m_fields[i].name.toLower(), i);
    // Comes last because fieldIndex() needs the finished name index. A lookup whose key column is
    // not in the SELECT gets -1 and shows nulls.
    for (auto &e : m_extras)
        e->keyIndex = e->field.keyField.isEmpty() ? -1 : fieldIndex(e->field.keyField);
}

const DataSet::Field &DataSet::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw std::out_of_range("DataSet: field not found: " + name.toStdString());
    return m_fields.at(i);
}

int DataSet::fieldIndex(const QString &name) const
{
    return m_fieldByName.value(name.toLower(), -1);
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const Field &f : m_fields)
        out << f.name;
    return out;
}

void DataSet::setFieldCaption(const QString &name, const QString &caption)
{
    // A null caption would read as "not set", so it is stored as an empty one.
    m_settings[name.toLower()].caption = caption.isNull() ? QStringLiteral("") : caption;
    rebuildFields();
    emit fieldsChanged();
}

void DataSet::setFieldMaxLength(const QString &name, int maxLength)
{
    // Negative lengths become 0, since -1 is the mark for "not set".
    m_settings[name.toLower()].maxLength = std::max(0, maxLength);
    rebuildFields();
    emit fieldsChanged();
}

void DataSet::setFieldReadOnly(const QString &name, bool readOnly)
{
    int &setting = m_settings[name.toLower()].readOnly;
    if (setting == (readOnly ? 1 : 0))
        return;   // as it was: nothing for the editors to take again
    setting = readOnly ? 1 : 0;
    rebuildFields();
    emit fieldsChanged();
}

void DataSet::setFieldRange(const QString &name, const ValueRange &range)
{
    Settings &s = m_settings[name.toLower()];
    s.rangeSet = true;
    s.range = range;
    rebuildFields();
    emit fieldsChanged();
}

void DataSet::setFieldType(const QString &name, FieldType type)
{
    Settings &s = m_settings[name.toLower()];
    s.typeSet = true;
    s.type = type;
    const int i = fieldIndex(name);
    // Only a query column has stored values to convert. For an extra field, or a column not open
    // yet, the setting alone is enough.
    if (i >= 0 && i < m_dataFields && m_cols.type(i) != type) {
        // Already open: read the held values again as the new type, and the pages from the database.
        m_cols.retype(i, type);
        if (m_pager)
            m_pager->setColumnType(i, type);
        m_baseFields[i].type = type;
        auto p = m_pending.find(i);
        // A value still being edited must fit the new type too; one that cannot be converted is
        // dropped, and the stored value shows again.
        if (p != m_pending.end()) {
            try {
                *p = toFieldValue(type, *p, m_fields[i].maxLength);
            } catch (const std::invalid_argument &) {
                m_pending.erase(p);
            }
        }
    }
    rebuildFields();
    if (i >= 0 && i < m_dataFields)
        emit dataChanged(-1, i);
}

void DataSet::addCalcField(const QString &name, const QString &caption, CalcFn fn, FieldType type)
{
    auto e = std::make_unique<Extra>();
    e->field.name = name;
    e->field.caption = caption.isEmpty() ? name : caption;
    e->field.kind = FieldKind::Calculated;
    e->field.type = type;
    e->field.readOnly = true;
    e->calc = std::move(fn);
    emit aboutToReset();
    m_extras.push_back(std::move(e));
    rebuildFields();
    emit reset();
}

void DataSet::addLookupField(const QString &name, const QString &caption, const QString &keyField,
                             const QHash<QString, QString> &list)
{
    auto e = std::make_unique<Extra>();
    e->field.name = name;
    e->field.caption = caption.isEmpty() ? name : caption;
    e->field.kind = FieldKind::Lookup;
    e->field.type = FieldType::String;
    e->field.readOnly = true;
    e->field.keyField = keyField;
    e->list = list;
    emit aboutToReset();
    m_extras.push_back(std::move(e));
    rebuildFields();
    emit reset();
}

void DataSet::addLookupField(const QString &name, const QString &caption, const QString &keyField,
                             const QString &listSql, const SqlParams &params)
{
    auto e = std::make_unique<Extra>();
    e->field.name = name;
    e->field.caption = caption.isEmpty() ? name : caption;
    e->field.kind = FieldKind::Lookup;
    e->field.type = FieldType::String;
    e->field.readOnly = true;
    e->field.keyField = keyField;
    e->listSql = listSql;
    e->listParams = params;
    e->fromQuery = true;
    // An open set loads the list before anything is announced or added, so a failing query leaves
    // the fields as they were. A closed set loads it in open().
    if (m_open)
        loadLookup(*e);
    emit aboutToReset();
    m_extras.push_back(std::move(e));
    rebuildFields();
    emit reset();
}

// Fills a lookup list from its query: first column the key, second the text. With a single column
// the value is its own text. A key that comes twice keeps its last text.
void DataSet::loadLookup(Extra &e)
{
    QHash<QString, QString> list;
    Sql q(database());
    q.setForwardOnly(true);
    q.exec(e.listSql, e.listParams);
    const bool two = q.record().count() > 1;
    while (q.next())
        list.insert(FieldValues::keyText(q.value(0)), q.value(two ? 1 : 0).toString());
    // Swapped in only when all rows are read, so an error on the way leaves the old list usable.
    e.list.swap(list);
}

void DataSet::reloadLookups()
{
    for (auto &e : m_extras)
        if (e->fromQuery)
            loadLookup(*e);
    // The query's columns are untouched, so only the lookup columns behind them are announced.
    for (int i = m_dataFields; i < m_fields.size(); ++i)
        if (m_fields[i].kind == FieldKind::Lookup)
            emit dataChanged(-1, i);
}

int DataSet::keyIndex() const
{
    return m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant DataSet::storedAt(int row, int field) const
{
    int at = 0;
    return rowStore(row, at).get(at, field);
}

// Gives what a view should show: for the row being edited the pending value, otherwise the stored
// one, and for extra fields a value worked out on each call. A row outside the list gives a null
// of the field's type, so the cursor at -1 can be read.
QVariant DataSet::valueAt(int row, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return QVariant();
    const Field &f = m_fields[field];
    if (row < 0 || row >= m_rows)
        return nullFieldValue(f.type);
    if (field < m_dataFields) {
        if (row == m_recNo && m_state != Browse) {
            const auto it = m_pending.constFind(field);
            if (it != m_pending.cend())
                return *it;
        }
        return storedAt(row, field);
    }
    const Extra &e = *m_extras[field - m_dataFields];
    if (f.kind == FieldKind::Calculated)
        return e.calc ? e.calc(*this, row) : QVariant();
    if (e.keyIndex < 0)
        return nullFieldValue(FieldType::String);
    // The key is read through valueAt() and not storedAt(), so the shown text follows a key that
    // is still being edited.
    const QVariant key = valueAt(row, e.keyIndex);
    if (key.isNull())
        return nullFieldValue(FieldType::String);
    const auto it = e.list.constFind(FieldValues::keyText(key));
    return it == e.list.cend() ? nullFieldValue(FieldType::String) : QVariant(*it);
}

QVariant DataSet::valueAt(int row, const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        field(name);   // throws field-not-found
    return valueAt(row, i);
}

QVariant DataSet::value(const QString &field) const
{
    return valueAt(m_recNo, field);
}

bool DataSet::isFieldChanged(const QString &field) const
{
    // True once a value was set, even if it equals the stored one. An unknown name has index -1
    // and gives false.
    return m_state != Browse && m_pending.contains(fieldIndex(field));
}

void DataSet::setValue(const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (i < 0)
        this->field(field);   // throws field-not-found
    setValue(i, value);
}

void DataSet::setValue(int field, const QVariant &value)
{
    if (!m_open)
        throw std::logic_error("DataSet: not open");
    if (field < 0 || field >= m_fields.size())
        throw std::out_of_range("DataSet: no such field");
    const Field &f = m_fields[field];
    if (f.kind != FieldKind::Data)
        throw std::logic_error("DataSet: field cannot be modified: " + f.name.toStdString());
    // Checked before edit(), so a refused value does not put the set into an edit state.
    const QVariant v = checkedValue(field, value);
    // On an empty list edit() appends a row, and the value then belongs to that new row.
    if (m_state == Browse)
        edit();
    m_pending.insert(field, v);
    m_inputErrors.remove(field);
    emit dataChanged(m_recNo, field);
}

// Notes text that an editor could not turn into a value; post() refuses as long as one is noted.
// An empty message, or a valid value through setValue(), takes it back.
void DataSet::setInputError(const QString &name, const QString &message)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return;
    if (message.isEmpty()) {
        m_inputErrors.remove(i);
        return;
    }
    // post() does nothing in Browse, so an edit is started to make the error count. An empty list
    // is left alone, as edit() would add a row to it.
    if (m_open && m_state == Browse && m_rows > 0)
        edit();
    m_inputErrors.insert(i, message);
}

QVariant DataSet::checkedValue(int field, const QVariant &value) const
{
    if (field < 0 || field >= m_fields.size())
        throw std::out_of_range("DataSet: no such field");
    const Field &f = m_fields[field];
    // The caption may be broken over two lines for a column heading; the breaks are taken out for
    // the message.
    return FieldValues::checked(f.name, QString(f.caption).replace(QLatin1Char('\n'), QString()), f.type, f.maxLength,
                                f.range, value);
}

// ---------------------------------------------------------------------------------------------
// Cursor

void DataSet::moveTo(int row)
{
    // An exception while posting leaves here before the cursor moves, so the user stays on the row
    // with the problem.
    postIfEditing();
    if (row == m_recNo)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    m_recNo = row;
    emit currentChanged(row);
    if (afterScroll)
        afterScroll(*this);
}

bool DataSet::setRecNo(int row)
{
    if (!m_open || row < 0 || row >= m_rows)
        return false;
    // Choosing the current row again succeeds without posting, so a running edit goes on.
    if (row != m_recNo)
        moveTo(row);
    return true;
}

bool DataSet::first()
{
    if (!m_open)
        return false;
    postIfEditing();
    if (m_rows == 0)
        return false;
    moveTo(0);
    return true;
}

bool DataSet::last()
{
    if (!m_open)
        return false;
    postIfEditing();
    if (m_rows == 0)
        return false;
    moveTo(m_rows - 1);
    return true;
}

bool DataSet::next()
{
    if (!m_open)
        return false;
    // Posted here and not only in moveTo(), so the edit is saved even on the last row, where the
    // move fails. moveTo() then finds nothing left to post.
    postIfEditing();
    if (m_recNo < 0 || m_recNo >= m_rows - 1)
        return false;
    moveTo(m_recNo + 1);
    return true;
}

bool DataSet::prior()
{
    if (!m_open)
        return false;
    postIfEditing();
    if (m_recNo <= 0)
        return false;
    moveTo(m_recNo - 1);
    return true;
}

// Moves to the first row whose field equals the value and returns false, without moving, if there
// is none. Text and variant fields are compared as text, others after conversion to the field's
// type. A null value looks for the first null. caseInsensitive matters for text only.
bool DataSet::locate(const QString &field, const QVariant &value, bool caseInsensitive)
{
    if (!m_open)
        return false;
    const int idx = fieldIndex(field);
    if (idx < 0)
        this->field(field);   // throws field-not-found
    postIfEditing();
    const Field &f = m_fields[idx];
    const bool asText = f.type == FieldType::String || f.type == FieldType::Variant;
    QVariant target;
    if (!asText) {
        try {
            target = toFieldValue(f.type, value);
        } catch (const std::invalid_argument &) {
            // A value that cannot be of the field's type, such as letters for a number, cannot be
            // in any row.
            return false;
        }
    }
    const bool wantNull = !value.isValid() || value.isNull();
    const QString text = value.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int from = 0;
    if (m_pager && idx < m_dataFields) {
        // The database finds the first match and counts the rows before it; rows added here
        // follow every row of the query.
        const KeysetPager::Match how = wantNull ? KeysetPager::Match::Null
                                       : asText ? (caseInsensitive ? KeysetPager::Match::TextNoCase : KeysetPager::Match::Text)
                                                : KeysetPager::Match::Value;
        const int pos = m_pager->findFirst(idx, f.type, asText ? QVariant(text) : target, how);
        if (pos >= 0) {
            moveTo(pos);
            return true;
        }
        // The query's rows are ruled out, so the loop below needs to look at the added ones only.
        // For a calculated or lookup field from stays 0, as the database does not know those
        // values.
        from = dbRows();
    }
    for (int r = from; r < m_rows; ++r) {
        const QVariant v = valueAt(r, idx);
        bool hit;
        if (wantNull || v.isNull())
            hit = wantNull && v.isNull();
        else if (asText)
            hit = v.toString().compare(text, cs) == 0;
        else
            hit = v == target;
        if (hit) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

// Adds up a column, counting nulls as 0. For a paged list the database sums number and Bool
// columns, so the pages need not be loaded; other fields are added row by row.
double DataSet::sum(int field) const
{
    if (!m_open || field < 0 || field >= m_fields.size())
        return 0;
    const FieldType type = m_fields[field].type;
    const bool inDatabase = m_pager && field < m_dataFields
                            && (type == FieldType::Int || type == FieldType::Double || type == FieldType::Money
                                || type == FieldType::Bool);
    if (!inDatabase) {
        double total = 0;
        for (int r = 0; r < m_rows; ++r) {
            const QVariant v = valueAt(r, field);
            if (!v.isNull())
                total += v.toDouble();
        }
        return total;
    }
    const int queried = m_pager->rows();
    double total = m_pager->sum(field, type);
    // Rows added here are not in the pager's sum. valueAt() already includes a pending change in
    // them.
    for (int r = queried; r < m_rows; ++r) {
        const QVariant v = valueAt(r, field);
        if (!v.isNull())
            total += v.toDouble();
    }
    // For an edited row of the query only the difference is added: with a sum of 500, a stored 20
    // and a pending 35 the result is 515. Added rows are left out because the loop above has
    // counted their pending value.
    if (m_state == Edit && m_recNo >= 0 && m_recNo < queried && m_pending.contains(field)) {
        const QVariant now = m_pending.value(field);
        const QVariant was = storedAt(m_recNo, field);
        total += (now.isNull() ? 0.0 : now.toDouble()) - (was.isNull() ? 0.0 : was.toDouble());
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// States

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::edit()
{
    if (!m_open)
        throw std::logic_error("DataSet: not open");
    if (m_state != Browse)
        return;
    // There is no row to edit in an empty list, so editing starts a new one.
    if (m_rows == 0) {
        append();
        return;
    }
    setState(Edit);
}

// Adds an empty row at the end, makes it current and enters Insert. Nothing reaches the database
// before post(); cancel() takes the row away again.
void DataSet::append()
{
    if (!m_open)
        throw std::logic_error("DataSet: not open");
    postIfEditing();
    if (beforeScroll)
        beforeScroll(*this);
    const int row = m_rows;
    // cancel() and the failure path below go back to this row.
    m_insertFrom = m_recNo;
    emit aboutToInsertRow(row);
    m_cols.appendRow();
    ++m_rows;
    m_recNo = row;
    m_pending.clear();
    m_inputErrors.clear();
    emit rowInserted(row);
    setState(Insert);
    // The hook runs after the state is Insert, so its setValue() calls land in m_pending as
    // changes of the new row.
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // A new row whose defaults failed is not kept.
        m_pending.clear();
        m_inputErrors.clear();
        // Set directly and not through setState(), so that stateChanged goes out only when the row
        // is gone and the cursor is back in place.
        m_state = Browse;
        removeRowAt(row);
        m_recNo = m_rows == 0 ? -1 : std::clamp(m_insertFrom, 0, m_rows - 1);
        emit stateChanged(Browse);
        emit currentChanged(m_recNo);
        throw;
    }
    emit currentChanged(row);
    if (afterScroll)
        afterScroll(*this);
}

// Adds a row to the held rows with its values stored at once: no edit state, no hooks and no write
// to the database. Names that are not query columns are ignored. The cursor moves only if there
// was no current row.
void DataSet::appendStored(const QHash<QString, QVariant> &values)
{
    if (!m_open)
        throw std::logic_error("DataSet: not open");
    const int row = m_rows;
    emit aboutToInsertRow(row);
    m_cols.appendRow();
    ++m_rows;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0 && f < m_dataFields) {
            int at = 0;
            rowStore(row, at).put(at, f, toFieldValue(m_fields[f].type, it.value()));
        }
    }
    const int k = keyIndex();
    if (m_pager) {
        // The pager's sums and count no longer describe the list, and clearing m_counted keeps
        // resort() from using them again.
        m_pager->forgetSums();
        m_counted = false;
        // The row is shown at the end, so its key is kept out of the pages; otherwise the same
        // record could appear twice.
        if (k >= 0 && k < m_dataFields && !storedAt(row, k).isNull())
            m_pager->exclude(storedAt(row, k));
    }
    emit rowInserted(row);
    if (m_recNo < 0) {
        m_recNo = row;
        emit currentChanged(row);
    }
}

// Finishes an edit in a fixed order: input errors, beforePost, the database, then the held row,
// and Browse last. An exception from any step up to the database write leaves state and pending
// values as they are, so the user can correct the row and post again.
void DataSet::post()
{
    if (m_state == Browse)
        return;
    if (!m_inputErrors.isEmpty()) {
        // With several errors the leftmost field is reported first: errors in fields 5 and 2 name
        // field 2.
        const auto it = std::min_element(m_inputErrors.keyBegin(), m_inputErrors.keyEnd());
        throw FieldValueError(m_fields.value(*it).name, QString(), m_inputErrors.value(*it));
    }
    // The state is still Edit or Insert, so values the hook sets are written along with the
    // others.
    if (beforePost)
        beforePost(*this);
    const int row = m_recNo;
    QVariant newKey;
    if (!m_updateTable.isEmpty()) {
        // The hooks may write to other tables, so they share one transaction with the row. Without
        // hooks there is a single statement, which needs none.
        if (beforeWrite || afterWrite) {
            Transaction t(database());
            if (beforeWrite)
                beforeWrite(*this);
            writeRow(row, newKey);
            if (afterWrite)
                afterWrite(*this);
            t.commit();
        } else {
            writeRow(row, newKey);
        }
    }
    // Taken now, because setState() below ends the Insert state.
    const bool inserted = m_state == Insert;
    auto put = [this, row](int field, const QVariant &v) {
        int at = 0;
        rowStore(row, at).put(at, field, v);
    };
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        put(it.key(), it.value());
    const int k = keyIndex();
    // Stored after the pending values, so the key given by the database replaces an empty one
    // among them.
    if (newKey.isValid() && !newKey.isNull() && k >= 0 && k < m_dataFields)
        put(k, toFieldValue(m_fields[k].type, newKey));
    if (m_pager) {
        m_pager->forgetSums();
        m_counted = false;
        if (row < m_pager->rows()) {
            m_pager->pin(row);   // the posted values stay until the list is read again
        } else if (inserted && k >= 0 && k < m_dataFields && !storedAt(row, k).isNull()) {
            // Shown at the end until the list is read again, so not at its place in the pages.
            m_pager->exclude(storedAt(row, k));
        }
    }
    m_pending.clear();
    m_inputErrors.clear();
    setState(Browse);
    emit dataChanged(row, -1);
    if (afterPost)
        afterPost(*this);
}

// Writes the pending values as one INSERT or UPDATE and changes nothing in memory; post() does
// that afterwards. newKey is set only when the database gave the key.
void DataSet::writeRow(int row, QVariant &newKey)
{
    ensureTableInfo();
    QSqlDatabase db = database();
    const Dialect dialect = Db::dialect(db);
    const int k = keyIndex();
    const QString keyCol = m_tableCols.value(m_keyField.toLower()).name;
    const bool inserting = m_state == Insert;

    QList<int> changed = m_pending.keys();
    // Sorted by field index, so the same set of changed fields gives the same statement text each
    // time.
    std::sort(changed.begin(), changed.end());
    QStringList cols;
    SqlParams params;
    bool keyGiven = false;
    for (int i : std::as_const(changed)) {
        const auto c = m_tableCols.constFind(m_fields[i].name.toLower());
        if (c == m_tableCols.cend())
            continue;   // a column of another table of the SELECT: kept in memory only
        const QVariant v = m_pending.value(i);
        if (i == k) {
            // A null key is left out of the INSERT so that the database assigns one; written as
            // NULL it would count as a given value.
            if (inserting && m_keyByDatabase && v.isNull())
                continue;
            keyGiven = !v.isNull();
        }
        cols << c->name;
        // Numbered by the parameters so far and not by the field, so skipped fields leave no gap:
        // fields 2 and 7 become :v0 and :v1.
        params.push_back({QStringLiteral(":v%1").arg(params.size()), v});
    }

    if (inserting) {
        QString sql;
        if (cols.isEmpty()) {
            // An INSERT with an empty column list is not valid in either database, so a row
            // without values needs this form.
            sql = QStringLiteral("INSERT INTO ") + m_updateTable + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names;
            for (const auto &p : params)
                names << p.first;
            sql = QStringLiteral("INSERT INTO ") + m_updateTable + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        const bool readBack = m_keyByDatabase && !keyGiven;
        // PostgreSQL returns the new key as a result row of the INSERT itself; for SQLite it is
        // asked from the driver afterwards.
        if (readBack && dialect == Dialect::Postgres)
            sql += QStringLiteral(" RETURNING ") + keyCol;
        Sql q(db);
        q.exec(sql, params);
        if (readBack)
            newKey = dialect == Dialect::Postgres ? (q.next() ? q.value(0) : QVariant()) : q.query().lastInsertId();
        return;
    }

    // Only columns of other tables were changed, so there is nothing to write and the post still
    // succeeds.
    if (cols.isEmpty())
        return;
    if (k < 0)
        throw std::logic_error("DataSet: the key field is not in the SELECT");
    // The stored key finds the row even when the key itself was edited: stored 7 and pending 9
    // give SET ID = :v0 WHERE ID = :key with 9 and 7.
    const QVariant key = storedAt(row, k);
    if (key.isNull())
        throw std::logic_error("DataSet: the row has no key");
    QStringList sets;
    for (int i = 0; i < cols.size(); ++i)
        sets << cols[i] + QStringLiteral(" = ") + params[size_t(i)].first;
    const QString sql = QStringLiteral("UPDATE ") + m_updateTable + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                        + QStringLiteral(" WHERE ") + keyCol + QStringLiteral(" = :key");
    params.push_back({QStringLiteral(":key"), key});
    Sql q(db);
    q.exec(sql, params);
    if (q.numRowsAffected() == 0)
        throw DbError::refusal(QStringLiteral("要更新的记录已不存在"), sql);   // deleted by someone else
}

void DataSet::cancel()
{
    if (m_state == Browse)
        return;
    // An edited row still has its stored values underneath; dropping the pending ones brings them
    // back.
    if (m_state == Edit) {
        m_pending.clear();
        m_inputErrors.clear();
        setState(Browse);
        emit dataChanged(m_recNo, -1);
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    const int row = m_recNo;
    m_pending.clear();
    m_inputErrors.clear();
    // An inserted row has to be removed as well. The state changes first, silently, and its signal
    // follows when the cursor is valid again.
    m_state = Browse;
    removeRowAt(row);
    // An insert begun on row 3 goes back to row 3. If the list was empty before, there is no
    // current row again.
    m_recNo = m_rows == 0 ? -1 : std::clamp(m_insertFrom, 0, m_rows - 1);
    emit stateChanged(Browse);
    emit currentChanged(m_recNo);
    if (afterScroll)
        afterScroll(*this);
}

// Takes a row out of the held rows only; the database is not touched. Both signals carry the index
// the row had before the removal.
void DataSet::removeRowAt(int row)
{
    emit aboutToRemoveRow(row);
    if (m_pager && row < m_pager->rows()) {
        m_pager->removeRow(row);   // the pages after it move up one row
        m_counted = false;
    } else
        m_cols.eraseRow(row - dbRows());
    --m_rows;
    // Keeps the cursor inside the list for those who read it on rowRemoved; the callers set the
    // final row afterwards.
    if (m_recNo >= m_rows)
        m_recNo = m_rows - 1;
    emit rowRemoved(row);
}

// Deletes the current row from the update table, if one is set, and then from the list. An
// exception from a hook or the DELETE comes before the row is taken out, so it stays in the list.
void DataSet::remove()
{
    if (!m_open || m_rows == 0)
        return;
    // A row that was never posted is not in the database, so cancelling is enough, and the delete
    // hooks do not run.
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int row = m_recNo;
    if (!m_updateTable.isEmpty()) {
        ensureTableInfo();
        const int k = keyIndex();
        if (k < 0)
            throw std::logic_error("DataSet: the key field is not in the SELECT");
        const QVariant key = storedAt(row, k);
        if (key.isNull())
            throw std::logic_error("DataSet: the row has no key");
        Sql::execute(QStringLiteral("DELETE FROM ") + m_updateTable + QStringLiteral(" WHERE ")
                         + m_tableCols.value(m_keyField.toLower()).name + QStringLiteral(" = :key"),
                     {{QStringLiteral(":key"), key}}, database());
    }
    // Pending changes are given up only after the DELETE went through; if it fails, the edit goes
    // on.
    if (m_state == Edit) {
        m_pending.clear();
        m_inputErrors.clear();
        setState(Browse);
    }
    if (m_pager && row >= m_pager->rows())
        m_pager->include(storedAt(row, keyIndex()));   // a row added here: no longer kept out of the pages
    removeRowAt(row);
    // The next row has moved into the gap and becomes current. After the last of 5 rows, row 4,
    // the cursor goes to row 3; after the only row it is -1.
    m_recNo = m_rows == 0 ? -1 : std::min(row, m_rows - 1);
    emit currentChanged(m_recNo);
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}
