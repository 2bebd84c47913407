#include "data/DataSet.h"
#include "core/DateRules.h"
#include "data/SchemaColumns.h"
#include "data/ValueRange.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <libpq-fe.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace {
constexpr qint64 MsPerDay = 86400000;

bool isIdentifier(const QString &s)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return rx.match(s).hasMatch();
}

bool isColumnRef(const QString &s)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return rx.match(s).hasMatch();
}

// An identifier as the driver reported it, quoted for the paged queries.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Splits at the separator outside parentheses and quotes.
QStringList splitTopLevel(const QString &text, QChar sep)
{
    QStringList out;
    int depth = 0;
    QChar quote;
    QString cur;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == sep && depth == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Whether the SELECT limits its own rows (LIMIT, OFFSET or FETCH outside parentheses); such a
// list is not paged.
bool hasOwnLimit(const QString &sql)
{
    int depth = 0;
    QChar quote;
    QString word;
    auto isLimitWord = [](const QString &w) {
        return w.compare(QLatin1String("LIMIT"), Qt::CaseInsensitive) == 0
               || w.compare(QLatin1String("OFFSET"), Qt::CaseInsensitive) == 0
               || w.compare(QLatin1String("FETCH"), Qt::CaseInsensitive) == 0;
    };
    for (const QChar c : sql + QLatin1Char(' ')) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            word += c;
            continue;
        }
        if (depth == 0 && isLimitWord(word))
            return true;
        word.clear();
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
    }
    return false;
}

QVariant intVariant(qlonglong x)
{
    if (x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())
        return QVariant(int(x));
    return QVariant(x);
}

[[noreturn]] void badValue(const QVariant &v)
{
    throw std::invalid_argument(("无效的值：" + v.toString()).toStdString());
}

qint64 encodeStamp(const QDateTime &dt)
{
    return dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
}

// Type (and maximum length) from a declared column type: VARCHAR(20), DATETIME, NUMERIC, ...
bool typeFromDecl(const QString &declared, FieldType &type, int &maxLength)
{
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty())
        return false;
    maxLength = 0;
    static const QRegularExpression lenRx(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB"))) {
        const auto m = lenRx.match(d);
        if (m.hasMatch())
            maxLength = m.captured(1).toInt();
        type = FieldType::String;
    } else if (d.contains(QLatin1String("BOOL")) || d == QLatin1String("BIT")) {
        type = FieldType::Bool;
    } else if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) {
        type = FieldType::DateTime;
    } else if (d.contains(QLatin1String("INT"))) {
        type = FieldType::Int;
    } else if (d.startsWith(QLatin1String("NUMERIC")) || d.startsWith(QLatin1String("DECIMAL")) || d.startsWith(QLatin1String("MONEY"))) {
        type = FieldType::Money;
    } else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB"))) {
        type = FieldType::Double;
    } else if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BYTEA")) || d.contains(QLatin1String("BINARY"))) {
        type = FieldType::Blob;
    } else {
        return false;
    }
    return true;
}

FieldType typeFromMeta(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool: return FieldType::Bool;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return FieldType::Int;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Double;
    case QMetaType::QDate: case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::QString: return FieldType::String;
    default: return FieldType::Variant;
    }
}

// PostgreSQL type oids as the driver reports them.
bool typeFromPgOid(int oid, FieldType &type)
{
    switch (oid) {
    case 16: type = FieldType::Bool; return true;
    case 20: case 21: case 23: type = FieldType::Int; return true;
    case 700: case 701: type = FieldType::Double; return true;
    case 1700: case 790: type = FieldType::Money; return true;
    case 1082: case 1114: case 1184: type = FieldType::DateTime; return true;
    case 17: type = FieldType::Blob; return true;
    case 25: case 1042: case 1043: type = FieldType::String; return true;
    default: return false;
    }
}

// Each identifier of the SELECT text (outside quoted literals) by its lower-case form, as first
// spelt there: PostgreSQL reports unquoted names in lower case, SQLite as the text spells them.
QHash<QString, QString> spellingsOf(const QString &sql)
{
    QHash<QString, QString> out;
    const int n = int(sql.size());
    auto isWord = [](QChar c) { return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber()); };
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            const int close = int(sql.indexOf(QLatin1Char('\''), i + 1));
            i = close < 0 ? n : close + 1;
        } else if (isWord(c)) {
            int j = i + 1;
            while (j < n && isWord(sql.at(j)))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (!word.at(0).isDigit() && !out.contains(word.toLower()))
                out.insert(word.toLower(), word);
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// Digits of a typed number that a double must keep: leading zeros and the exponent do not count.
int significantDigits(const QString &text)
{
    QString t = text.trimmed();
    const int e = int(t.indexOf(QRegularExpression(QStringLiteral("[eE]"))));
    if (e >= 0)
        t.truncate(e);
    QString digits;
    for (QChar c : std::as_const(t))
        if (c.isDigit())
            digits += c;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const int point = int(t.indexOf(QLatin1Char('.')));
    if (point < 0)   // trailing zeros of a whole number are digits of its size, kept exactly
        while (digits.endsWith(QLatin1Char('0')) && digits.size() > 15)
            digits.chop(1);
    else
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    return int(digits.size());
}

QString numberText(double x)
{
    if (std::fabs(x) < 1e18 && x == std::floor(x))
        return QString::number(qint64(x));
    return QString::number(x, 'g', 15);
}

QString rangeMessage(const DataSet::Field &f)
{
    const ValueRange &r = f.range;
    switch (r.kind) {
    case ValueRange::Integer:
        return QStringLiteral("只能输入 %1 到 %2 之间的整数，请重新输入。").arg(numberText(r.min), numberText(r.max));
    case ValueRange::Decimal: {
        // The bound in digits, as the column declares it (a double would show it rounded).
        QString bound(std::max(1, r.precision - r.scale), QLatin1Char('9'));
        if (r.scale > 0)
            bound += QLatin1Char('.') + QString(r.scale, QLatin1Char('9'));
        return QStringLiteral("数值超出范围，只能输入 -%1 到 %1 之间的数，请重新输入。").arg(bound);
    }
    default:
        return QStringLiteral("数值超出可保存的范围，请重新输入。");
    }
}

QString keyText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.toString();
    }
}
}

// ---------------------------------------------------------------------------------------------
// Free value helpers

QVariant nullFieldValue(FieldType type)
{
    switch (type) {
    case FieldType::String: return QVariant(QMetaType::fromType<QString>());
    case FieldType::Int: return QVariant(QMetaType::fromType<int>());
    case FieldType::Double: case FieldType::Money: return QVariant(QMetaType::fromType<double>());
    case FieldType::Bool: return QVariant(QMetaType::fromType<bool>());
    case FieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
    case FieldType::Variant: break;
    }
    return QVariant();
}

QString cutToLength(const QString &text, int n)
{
    if (n <= 0 || text.size() <= n)
        return text;
    qsizetype i = 0;
    for (int count = 0; i < text.size() && count < n; ++count)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

QVariant toFieldValue(FieldType type, const QVariant &v, int maxLength)
{
    if (!v.isValid() || v.isNull())
        return nullFieldValue(type);
    const int id = v.typeId();
    if ((id == QMetaType::QDateTime && !v.toDateTime().isValid()) || (id == QMetaType::QDate && !v.toDate().isValid()))
        return nullFieldValue(type);
    const bool isText = id == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    if (isText && text.isEmpty() && type != FieldType::String && type != FieldType::Variant)
        return nullFieldValue(type);
    switch (type) {
    case FieldType::String: {
        const QString s = v.toString();
        return cutToLength(s, maxLength);
    }
    case FieldType::Int: {
        bool ok = false;
        const qlonglong x = isText ? text.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            badValue(v);
        return intVariant(x);
    }
    case FieldType::Double:
    case FieldType::Money: {
        bool ok = false;
        const double d = isText ? QString(text).remove(QLatin1Char(',')).toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            badValue(v);
        return QVariant(d);
    }
    case FieldType::Bool: {
        if (isText) {
            const QString t = text.toLower();
            if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t"))
                return QVariant(true);
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f"))
                return QVariant(false);
            badValue(v);
        }
        return QVariant(v.toBool());
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (isText)
            dt = parseDbDateTime(text);
        if (!dt.isValid())
            badValue(v);
        // The database keeps whole seconds.
        const QTime t = dt.time();
        dt.setTime(QTime(t.hour(), t.minute(), t.second()));
        return QVariant(dt);
    }
    case FieldType::Blob: return QVariant(v.toByteArray());
    case FieldType::Variant: break;
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Column storage: one typed array per column and a null bit per cell. Text lives in one pool
// per column (UTF-16, offset and length per cell); a changed text is appended to the pool.

// Where a column of a result comes from: SQLite's driver names the table; PostgreSQL's result
// holds the table and column numbers.
DataSet::Origin DataSet::originOf(const QSqlQuery &q, int column, const QSqlField &field)
{
    Origin o;
    o.table = field.tableName();
    const QSqlResult *r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    const QByteArray type = QByteArray(h.isValid() ? h.typeName() : "").replace(' ', "");
    if (type == "PGresult*" || type == "pg_result*") {
        const PGresult *res = *static_cast<const PGresult *const *>(h.constData());
        if (res) {
            o.pgTable = PQftable(res, column);
            o.pgColumn = PQftablecol(res, column);
        }
    }
    return o;
}

struct DataSet::Column {
    enum Kind { Int, Real, Stamp, Text, Var };
    struct Ref { quint32 off; quint32 len; };

    explicit Column(FieldType t) : type(t), kind(kindOf(t)) {}

    static Kind kindOf(FieldType t)
    {
        switch (t) {
        case FieldType::String: return Text;
        case FieldType::Int: case FieldType::Bool: return Int;
        case FieldType::Double: case FieldType::Money: return Real;
        case FieldType::DateTime: return Stamp;
        default: return Var;
        }
    }

    int size() const { return int(nulls.size()); }

    void grow()
    {
        nulls.push_back(true);
        switch (kind) {
        case Int: case Stamp: ints.push_back(0); break;
        case Real: reals.push_back(0); break;
        case Text: refs.push_back({0, 0}); break;
        case Var: vars.emplace_back(); break;
        }
    }

    // Stores a value read from the database or set by code; a value the typed array cannot hold
    // turns the column into plain variants rather than losing it.
    void put(int row, const QVariant &v)
    {
        if (row == size())
            grow();
        if (!v.isValid() || v.isNull()) {
            nulls[row] = true;
            if (kind == Var)
                vars[row] = QVariant();
            return;
        }
        if (kind == Var) {
            vars[row] = v;
            nulls[row] = false;
            return;
        }
        const int id = v.typeId();
        bool ok = true;
        switch (kind) {
        case Int: {
            qint64 x = 0;
            if (type == FieldType::Bool && id == QMetaType::QString)
                x = sqlBool(v) ? 1 : 0;
            else if (id == QMetaType::Double) {
                const double d = v.toDouble();
                ok = d == std::floor(d) && std::fabs(d) < 9e18;
                x = qint64(d);
            } else
                x = v.toLongLong(&ok);
            if (type == FieldType::Bool)
                x = x != 0;
            if (ok)
                ints[row] = x;
            break;
        }
        case Real: {
            const double d = v.toDouble(&ok);
            if (ok)
                reals[row] = d;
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
                ints[row] = x;
            break;
        }
        case Text: {
            const QString s = v.toString();
            if (pool.size() + s.size() > std::numeric_limits<quint32>::max()) {
                ok = false;
                break;
            }
            refs[row] = {quint32(pool.size()), quint32(s.size())};
            pool.append(s);
            break;
        }
        case Var: break;
        }
        if (!ok) {
            toVariants();
            vars[row] = v;
        }
        nulls[row] = false;
    }

    QVariant get(int row) const
    {
        if (nulls[row])
            return kind == Var ? QVariant() : nullFieldValue(type);
        switch (kind) {
        case Int: return type == FieldType::Bool ? QVariant(ints[row] != 0) : intVariant(ints[row]);
        case Real: return QVariant(reals[row]);
        case Stamp: return QVariant(stampDateTime(ints[row]));
        case Text: return QVariant(QString(pool.constData() + refs[row].off, refs[row].len));
        case Var: return vars[row];
        }
        return QVariant();
    }

    void toVariants()
    {
        std::vector<QVariant> out;
        out.reserve(nulls.capacity());
        for (int r = 0; r < size(); ++r)
            out.push_back(nulls[r] ? QVariant() : get(r));
        kind = Var;
        vars.swap(out);
        std::vector<qint64>().swap(ints);
        std::vector<double>().swap(reals);
        std::vector<Ref>().swap(refs);
        pool = QString();
    }

    void erase(int row)
    {
        nulls.erase(nulls.begin() + row);
        switch (kind) {
        case Int: case Stamp: ints.erase(ints.begin() + row); break;
        case Real: reals.erase(reals.begin() + row); break;
        case Text: refs.erase(refs.begin() + row); break;
        case Var: vars.erase(vars.begin() + row); break;
        }
    }

    void shrink()
    {
        nulls.shrink_to_fit();
        ints.shrink_to_fit();
        reals.shrink_to_fit();
        refs.shrink_to_fit();
        vars.shrink_to_fit();
        pool.squeeze();
    }

    FieldType type;
    Kind kind;
    std::vector<bool> nulls;
    std::vector<qint64> ints;   // Int: the value; Stamp: Julian day * ms per day + ms of the day
    std::vector<double> reals;
    std::vector<Ref> refs;
    QString pool;
    std::vector<QVariant> vars;
};

// A run of consecutive rows of a paged list.
struct DataSet::Page {
    int start = 0;
    int count = 0;
    std::vector<std::unique_ptr<Column>> cols;
    std::vector<QVariant> order;   // per row the values of the order terms, as read
    bool exactEnds = true;         // false: rows went missing meanwhile; no keyset from its ends
    bool pinned = false;           // holds a posted change: kept until the list is read again
    quint64 used = 0;

    QVector<QVariant> values(int row, int terms) const
    {
        QVector<QVariant> out;
        for (int t = 0; t < terms; ++t)
            out << order[size_t(row) * terms + t];
        return out;
    }
};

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

DataSet::~DataSet() = default;

QSqlDatabase DataSet::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

void DataSet::setSql(const QString &selectText)
{
    m_sql = selectText;
}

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
    if (!field.isEmpty() && !isIdentifier(field))
        throw std::invalid_argument("DataSet: bad key name");
    m_keyField = field;
}

QString DataSet::rowsFrom() const
{
    // OFFSET 0 keeps PostgreSQL from merging the query into the page's: where the list is a
    // small part of its table, an index on the order column would have it walk the whole table.
    return QStringLiteral(" FROM (") + (m_rowSql.isEmpty() ? m_sql : m_rowSql)
           + (m_fence ? QStringLiteral(" OFFSET 0") : QString()) + QStringLiteral(") q");
}

QString DataSet::listFrom() const
{
    return m_useRowSql ? rowsFrom() : QStringLiteral(" FROM (") + m_sql + QStringLiteral(") q");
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
        for (const QString &t : splitTopLevel(m_orderBy, QLatin1Char(',')))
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
    m_tableCols.clear();
    m_tableColsLoaded = false;
}

QHash<QString, DataSet::TableColumn> DataSet::tableInfo(const QString &table)
{
    QHash<QString, TableColumn> out;
    if (!isIdentifier(table))
        return out;
    QSqlDatabase db = database();
    Sql q(db);
    if (Db::dialect(db) == Dialect::Postgres)
        // The catalog itself: information_schema's views cost milliseconds to plan, and a window
        // asks for each of its tables at every open. format_type without a modifier gives the
        // names information_schema's data_type does for the built-in types.
        q.exec(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL) FROM pg_attribute a "
                              "JOIN pg_class c ON c.oid = a.attrelid "
                              "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = :t "
                              "AND c.relkind IN ('r', 'v', 'm', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped"),
               {{QStringLiteral(":t"), table.toLower()}});
    else
        q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(:t)"), {{QStringLiteral(":t"), table}});
    while (q.next()) {
        const QString name = q.value(0).toString();
        out.insert(name.toLower(), {name, q.value(1).toString()});
    }
    return out;
}

void DataSet::ensureTableInfo()
{
    if (m_updateTable.isEmpty() || m_tableColsLoaded)
        return;
    m_tableCols = tableInfo(m_updateTable);
    if (m_tableCols.isEmpty())
        throw std::invalid_argument("DataSet: unknown update table " + m_updateTable.toStdString());
    if (!m_tableCols.contains(m_keyField.toLower()))
        throw std::invalid_argument("DataSet: unknown key column " + m_keyField.toStdString());
    m_tableColsLoaded = true;
}

void DataSet::open()
{
    if (m_sql.trimmed().isEmpty())
        throw std::logic_error("DataSet: no SELECT text");
    QSqlDatabase db = database();
    const Dialect dialect = Db::dialect(db);
    QString text = m_sql;
    const QString order = effectiveOrder();
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    // A list that may be paged is first read up to the length that pages it.
    const bool mayPage = m_paging != Paging::Never && !m_keyField.isEmpty() && !hasOwnLimit(m_sql);
    // A list with a row SELECT pages at any length: its joins then run for the rows shown alone.
    const int probe = (m_paging == Paging::Always || !m_rowSql.isEmpty()) ? 1 : autoPageRows() + 1;

    // The old rows go before the new ones are read.
    dropPages();
    m_sums.clear();
    std::vector<std::unique_ptr<Column>> cols;
    QVector<Field> base;
    QStringList rawNames;
    QVector<Origin> originCols;
    QVector<int> pgTypes;
    int rows = 0;
    bool paged = false;
    QHash<QString, double> countedSums;   // lower-case field -> total read with the count
    try {
        m_tableColsLoaded = false;
        ensureTableInfo();
        // With a row SELECT the count decides, and a long list's own SELECT runs for its
        // columns alone (its joins would cost more than the rows they add to).
        int counted = -1;
        m_fence = false;
        auto countRows = [&] {
            if (m_keptRows >= 0)
                return m_keptRows;
            QString what = QStringLiteral("COUNT(*)");
            for (const QString &f : std::as_const(m_countedSums))
                what += QStringLiteral(", SUM(q.") + f + QLatin1Char(')');
            Sql c(db);
            c.exec(QStringLiteral("SELECT ") + what + rowsFrom(), m_params);
            if (!c.next())
                return 0;
            for (int i = 0; i < m_countedSums.size(); ++i)
                countedSums.insert(m_countedSums.at(i).toLower(), c.value(i + 1).isNull() ? 0.0 : c.value(i + 1).toDouble());
            return c.value(0).toInt();
        };
        if (mayPage && !m_rowSql.isEmpty())
            counted = countRows();
        QString first = text;
        if (counted >= probe)
            first += QStringLiteral(" LIMIT 0");
        else if (mayPage && counted < 0)
            first += QStringLiteral(" LIMIT ") + QString::number(probe);
        Sql q(db);
        q.setForwardOnly(true);
        QSqlRecord rec;
        if (dialect == Dialect::Postgres && counted < probe)
            rec = execReadingDatesAsText(q, first);
        else {
            q.exec(first, m_params);
            rec = q.record();
        }
        QHash<QString, QHash<QString, TableColumn>> origins;   // SQLite: declared types by origin table
        QHash<QString, QString> selectSpellings;   // PostgreSQL: names as the SELECT text spells them
        if (dialect == Dialect::Postgres)
            selectSpellings = spellingsOf(m_sql);
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField sf = rec.field(i);
            Field f;
            f.name = sf.name();
            rawNames << sf.name();
            originCols << originOf(q.query(), i, sf);
            pgTypes << (dialect == Dialect::Postgres ? sf.typeID() : 0);
            FieldType type = typeFromMeta(sf.metaType().id());
            int maxLength = 0;
            ValueRange range;
            if (dialect == Dialect::Postgres) {
                // PostgreSQL folds unquoted names to lower case: take the spelling of the SELECT
                // text, else the schema's, so names (and default captions) are the same on both.
                if (f.name == f.name.toLower()) {
                    QString spelt = selectSpellings.value(f.name);
                    if (spelt.isEmpty())
                        spelt = Schema::spelling(f.name);
                    if (!spelt.isEmpty())
                        f.name = spelt;
                }
                FieldType t;
                if (typeFromPgOid(sf.typeID(), t))
                    type = t;
                if ((sf.typeID() == 1043 || sf.typeID() == 1042) && sf.length() > 0)
                    maxLength = sf.length();
                // The declared type of a column of the update table gives its range.
                const QString origin = sf.tableName();
                if (origin.isEmpty() || origin.compare(m_updateTable, Qt::CaseInsensitive) == 0) {
                    const auto c = m_tableCols.constFind(f.name.toLower());
                    if (c != m_tableCols.cend())
                        range = ValueRanges::fromDeclaredType(c->declType);
                }
            } else {
                // The driver reads DATETIME as text; the declared type of the origin column says more.
                QString origin = sf.tableName();
                if (origin.isEmpty() && !m_updateTable.isEmpty() && m_tableCols.contains(f.name.toLower()))
                    origin = m_updateTable;
                if (!origin.isEmpty()) {
                    auto it = origins.find(origin.toLower());
                    if (it == origins.end())
                        it = origins.insert(origin.toLower(), origin.compare(m_updateTable, Qt::CaseInsensitive) == 0
                                                                  ? m_tableCols : tableInfo(origin));
                    const auto c = it->find(f.name.toLower());
                    FieldType t;
                    int len = 0;
                    if (c != it->end() && typeFromDecl(c->declType, t, len)) {
                        type = t;
                        maxLength = len;
                        range = ValueRanges::fromDeclaredType(c->declType);
                        if (t == FieldType::Int && Schema::isYesNo(origin, f.name))
                            type = FieldType::Bool;
                    }
                }
            }
            const auto s = m_settings.constFind(f.name.toLower());
            if (s != m_settings.cend() && s->typeSet)
                type = s->type;
            f.type = type;
            f.maxLength = maxLength;
            if (type == FieldType::Int || type == FieldType::Double || type == FieldType::Money)
                f.range = range;
            f.caption = f.name;
            base.push_back(f);
            cols.push_back(std::make_unique<Column>(type));
        }
        const int n = int(cols.size());
        auto load = [&](QSqlQuery &qq) {
            while (qq.next()) {
                for (int i = 0; i < n; ++i)
                    cols[i]->put(rows, qq.value(i));
                ++rows;
            }
        };
        load(q.query());
        // Sorting up to this many rows costs less than walking an order index past rows of others.
        constexpr int FenceRows = 100000;
        if (mayPage && (rows >= probe || counted >= probe)) {
            q.query().finish();
            for (int i = 0; i < n; ++i)
                cols[i] = std::make_unique<Column>(base[i].type);
            rows = 0;
            if (startPaging(base, rawNames, pgTypes)) {
                paged = true;
                rows = counted >= 0 ? counted : countRows();
                m_fence = dialect == Dialect::Postgres && m_useRowSql && rows <= FenceRows;
                if (m_fence) {
                    // A list that is much of its table passes few rows of others on the index.
                    for (int i = 0; i < n; ++i) {
                        if (rawNames[i].compare(m_keyField, Qt::CaseInsensitive) != 0 || originCols[i].pgTable == 0)
                            continue;
                        const double tuples = Sql::scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = :t"),
                                                          {{QStringLiteral(":t"), qlonglong(originCols[i].pgTable)}}, db)
                                                  .toDouble();
                        m_fence = !(tuples > 0 && rows > tuples / 4);
                        break;
                    }
                }
            } else {
                // Not pageable after all: read it whole.
                Sql all(db);
                all.setForwardOnly(true);
                all.exec(text, m_params);
                load(all.query());
            }
        }
        for (auto &c : cols)
            c->shrink();
        for (auto &e : m_extras)
            if (e->fromQuery)
                loadLookup(*e);
    } catch (...) {
        close();
        throw;
    }

    const State old = m_state;
    emit aboutToReset();
    m_cols.swap(cols);
    m_baseFields = base;
    m_rawNames = rawNames;
    m_origins = originCols;
    m_leadIndexed = -1;
    m_dataFields = int(base.size());
    m_paged = paged;
    m_dbRows = paged ? rows : 0;
    m_counted = paged;
    m_countedSql = m_sql;
    m_countedParams = m_params;
    if (paged && m_keptRows >= 0)
        m_sums = m_keptSums;
    m_excluded.clear();
    m_rows = rows;
    m_recNo = rows > 0 ? 0 : -1;
    m_state = Browse;
    m_pending.clear();
    m_inputErrors.clear();
    m_open = true;
    rebuildFields();
    for (auto it = countedSums.cbegin(); paged && it != countedSums.cend(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0 && f < m_dataFields)
            m_sums.insert(f, it.value());
    }
    emit reset();
    if (old != Browse)
        emit stateChanged(Browse);
    emit currentChanged(m_recNo);
    if (!m_quietOpen && afterScroll)
        afterScroll(*this);
}

void DataSet::setCountedSums(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!isIdentifier(f))
            throw std::invalid_argument("DataSet: bad sum column");
    m_countedSums = fields;
}

void DataSet::resort()
{
    const bool keep = m_open && m_paged && m_counted && m_rows == m_dbRows && m_excluded.empty()
                      && m_sql == m_countedSql && m_params == m_countedParams;
    m_keptRows = keep ? m_dbRows : -1;
    m_keptSums = keep ? m_sums : QHash<int, double>();
    try {
        open();
    } catch (...) {
        m_keptRows = -1;
        throw;
    }
    m_keptRows = -1;
    m_keptSums.clear();
}

// PostgreSQL: runs a SELECT whose rows are read here. Once its columns are known (from the last
// run of the same SELECT text: a requery, a refresh, the next record of a detail list), its
// dates come as text, decoded without the driver's local-time conversion of every value, as
// the pages read them; the first run reads them as the driver gives them, with no statement
// more. Returns the columns as the SELECT itself gives them.
QSqlRecord DataSet::execReadingDatesAsText(Sql &q, const QString &text)
{
    if (m_wholeSql != m_sql) {
        q.exec(text, m_params);
        m_wholeRecord = q.record();
        m_wholeSql = m_sql;
        return m_wholeRecord;
    }
    const QSqlRecord &rec = m_wholeRecord;
    QStringList list;
    QSet<QString> names;
    bool dates = false;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        names.insert(f.name());
        FieldType type = typeFromMeta(f.metaType().id());
        typeFromPgOid(f.typeID(), type);
        const auto s = m_settings.constFind(f.name().toLower());
        if (s != m_settings.cend() && s->typeSet)
            type = s->type;
        const QString col = QStringLiteral("q.") + quoted(f.name());
        if ((f.typeID() == 1114 || f.typeID() == 1082) && type == FieldType::DateTime) {
            list << QStringLiteral("to_char(") + col + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS') AS ") + quoted(f.name());
            dates = true;
        } else {
            list << col;
        }
    }
    if (!dates || names.size() != rec.count()) {
        q.exec(text, m_params);
        return q.record();
    }
    // OFFSET 0 keeps the inner SELECT, and so its order, a query of its own.
    q.exec(QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + text
               + (hasOwnLimit(m_sql) ? QString() : QStringLiteral(" OFFSET 0")) + QStringLiteral(") q"),
           m_params);
    return rec;
}

// ---------------------------------------------------------------------------------------------
// Paging

bool DataSet::startPaging(const QVector<Field> &base, const QStringList &raw, const QVector<int> &pgTypes)
{
    const bool pg = Db::dialect(database()) == Dialect::Postgres;
    // A column of the SELECT by the last part of its name; its name must be unique there.
    auto fieldOf = [&](const QString &col) {
        const QString name = col.mid(col.lastIndexOf(QLatin1Char('.')) + 1);
        int found = -1;
        for (int i = 0; i < base.size(); ++i)
            if (base[i].name.compare(name, Qt::CaseInsensitive) == 0 || raw[i].compare(name, Qt::CaseInsensitive) == 0) {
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
    const int k = fieldOf(m_keyField);
    if (k < 0)
        return false;
    QVector<Term> terms;
    QSet<int> used;
    const QString order = effectiveOrder();
    if (!order.trimmed().isEmpty()) {
        for (const QString &part : splitTopLevel(order, QLatin1Char(','))) {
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
            t.nullsFirst = m.captured(4).isEmpty() ? (pg ? t.desc : !t.desc)
                                                   : m.captured(4).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
            // A collation orders the comparisons of the pages too.
            t.sql = QStringLiteral("q.") + quoted(raw[f]) + (m.captured(2).isEmpty() ? QString() : QLatin1Char(' ') + m.captured(2));
            terms << t;
        }
    }
    if (!used.contains(k)) {
        Term t;
        t.field = k;
        t.key = true;
        t.nullsFirst = !pg;
        t.sql = QStringLiteral("q.") + quoted(raw[k]);
        terms << t;
    }
    QStringList list;
    const bool unique = QSet<QString>(raw.cbegin(), raw.cend()).size() == raw.size();
    for (int i = 0; unique && i < raw.size(); ++i) {
        // PostgreSQL dates come as text: the driver's own reading builds a local date-time
        // through the C library for every value.
        if (pg && (pgTypes[i] == 1114 || pgTypes[i] == 1082) && base[i].type == FieldType::DateTime)
            list << QStringLiteral("to_char(q.") + quoted(raw[i]) + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS')");
        else
            list << QStringLiteral("q.") + quoted(raw[i]);
    }
    m_terms = terms;
    m_keySql = QStringLiteral("q.") + quoted(raw[k]);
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
            m_useRowSql = m_useRowSql && m_rowCols.contains(raw[t.field].toLower());
        if (!m_useRowSql)
            m_rowCols.clear();
    }
    m_pageSelect = QStringLiteral("SELECT ") + (unique ? list.join(QStringLiteral(", ")) : QStringLiteral("q.*"))
                   + QStringLiteral(" FROM (") + m_sql + QStringLiteral(") q");
    return true;
}

int DataSet::rowsHeld() const
{
    if (!m_paged)
        return m_rows;
    int n = m_rows - m_dbRows;
    for (const auto &p : m_pages)
        n += p.second->count;
    return n;
}

void DataSet::dropPages() const
{
    m_stream.reset();   // its rows are placed by the pages held
    m_pages.clear();
}

QString DataSet::orderSql(bool reversed) const
{
    const bool pg = Db::dialect(database()) == Dialect::Postgres;
    QStringList out;
    for (const Term &t : m_terms) {
        const bool desc = t.desc != reversed;
        const bool nf = t.nullsFirst != reversed;
        QString s = t.sql + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // SQLite's own placement is left unsaid so that its indexes serve the order.
        if (pg || nf != !desc)
            s += nf ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        out << s;
    }
    return out.join(QStringLiteral(", "));
}

QString DataSet::exclusion(SqlParams &params) const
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

// The rows after the row with these order values (reversed: before it; inclusive: and the row
// itself), as conditions whose rows follow one another in that order: a NULL-last term gives a
// second run of its NULLs, so each run keeps a range the indexes can seek.
QStringList DataSet::segments(const QVector<QVariant> &vals, bool reversed, bool inclusive, SqlParams &params) const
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

QVector<QVariant> DataSet::termValues(const QSqlQuery &q) const
{
    QVector<QVariant> out;
    for (const Term &t : m_terms)
        out << q.value(t.field);
    return out;
}

// Reads rows [start, start + count) of the list: after (backward: before) the row with the
// values *from, or by OFFSET from the nearer end when from is null.
void DataSet::fetch(int start, int count, const QVector<QVariant> *from, bool backward, bool inclusive) const
{
    if (count <= 0)
        return;
    QSqlDatabase db = database();
    const int n = m_dataFields;
    std::vector<QVector<QVariant>> got;
    got.reserve(size_t(count));
    QVector<QVariant> keys;   // the row SELECT's keys of the page, in order
    auto fetched = [&] { return m_useRowSql ? int(keys.size()) : int(got.size()); };
    auto run = [&](const QString &where, SqlParams params, int offset) {
        QString text = m_useRowSql ? QStringLiteral("SELECT ") + m_keySql + rowsFrom() : m_pageSelect;
        const QString ex = exclusion(params);
        QStringList conds;
        if (!ex.isEmpty())
            conds << ex;
        if (!where.isEmpty())
            conds << where;
        if (!conds.isEmpty())
            text += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        text += QStringLiteral(" ORDER BY ") + orderSql(backward) + QStringLiteral(" LIMIT ")
                + QString::number(count - fetched());
        if (offset > 0)
            text += QStringLiteral(" OFFSET ") + QString::number(offset);
        Sql q(db);
        q.setForwardOnly(true);
        q.exec(text, params);
        QSqlQuery &qq = q.query();
        while (qq.next()) {
            if (m_useRowSql) {
                keys << qq.value(0);
                continue;
            }
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = qq.value(i);
            got.push_back(std::move(row));
        }
    };
    if (from) {
        SqlParams params = m_params;
        const QStringList segs = segments(*from, backward, inclusive, params);
        for (const QString &seg : segs) {
            if (fetched() >= count)
                break;
            run(seg, params, 0);
        }
    } else {
        run(QString(), m_params, backward ? m_dbRows - (start + count) : start);
    }
    if (m_useRowSql && !keys.isEmpty()) {
        // The list's own SELECT for just these rows, put in the order found.
        SqlParams params = m_params;
        QStringList names;
        for (const QVariant &k : std::as_const(keys)) {
            names << QStringLiteral(":pg_k") + QString::number(names.size());
            params.push_back({names.last(), k});
        }
        Sql q(db);
        q.setForwardOnly(true);
        q.exec(m_pageSelect + QStringLiteral(" WHERE ") + m_keySql + QStringLiteral(" IN (") + names.join(QStringLiteral(", "))
                   + QStringLiteral(")"),
               params);
        QHash<QString, QVector<QVariant>> byKey;
        QSqlQuery &qq = q.query();
        const int kf = m_fieldByName.value(m_keyField.toLower(), -1);
        while (qq.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = qq.value(i);
            byKey.insert(keyText(row[kf]), std::move(row));
        }
        for (const QVariant &k : std::as_const(keys)) {
            auto it = byKey.find(keyText(k));
            if (it != byKey.end())
                got.push_back(std::move(*it));
        }
    }
    if (backward)
        std::reverse(got.begin(), got.end());

    auto page = std::make_unique<Page>();
    page->start = start;
    page->count = count;
    page->exactEnds = int(got.size()) == count;
    // Rows gone meanwhile leave empty rows (forward at the end, backward at the start) until
    // the list is read again.
    const int pad = count - int(got.size());
    const int terms = int(m_terms.size());
    page->order.resize(size_t(count) * terms);
    for (int i = 0; i < n; ++i)
        page->cols.push_back(std::make_unique<Column>(m_baseFields[i].type));
    for (int r = 0; r < count; ++r) {
        const int g = backward ? r - pad : r;
        const bool have = g >= 0 && g < int(got.size());
        for (int i = 0; i < n; ++i)
            page->cols[i]->put(r, have ? got[size_t(g)][i] : QVariant());
        if (have)
            for (int t = 0; t < terms; ++t)
                page->order[size_t(r) * terms + t] = got[size_t(g)][m_terms[t].field];
    }
    for (auto &c : page->cols)
        c->shrink();
    page->used = ++m_tick;
    const Page *kept = page.get();
    m_pages[start] = std::move(page);
    evict(kept);
}

void DataSet::evict(const Page *keep) const
{
    const size_t maxPages = size_t(std::max(8, 16384 / m_pageSize));
    while (m_pages.size() > maxPages) {
        auto victim = m_pages.end();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
            const Page &p = *it->second;
            if (&p == keep || p.pinned || (m_recNo >= p.start && m_recNo < p.start + p.count))
                continue;
            if (victim == m_pages.end() || p.used < victim->second->used)
                victim = it;
        }
        if (victim == m_pages.end())
            return;
        m_pages.erase(victim);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequential reads: a worker thread runs the list's query once, forward only, on a connection of
// its own, and hands over pages of rows in order; a few pages ahead at most, so memory stays flat.

struct DataSet::Stream {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Page>> ready;   // pages read, in order, rows counted from 0 of the walk
    bool done = false;                         // the worker has read its last row
    bool unavailable = false;                  // no connection of its own: the pages are read as usual
    std::exception_ptr failure;
    std::atomic<bool> stop{false};
    std::unique_ptr<Page> current;             // the page being handed out
    int currentAt = 0;                         // its first row not handed out yet
    int pos = 0;                               // the list row of that row
    QThread *thread = nullptr;

    static constexpr size_t Ahead = 4;

    ~Stream()
    {
        stop = true;
        changed.notify_all();
        if (thread) {
            thread->wait();
            delete thread;
        }
    }

    // The next page of the walk; null at its end. Rethrows the worker's failure.
    bool take()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !ready.empty() || done; });
        if (ready.empty()) {
            current.reset();
            if (failure)
                std::rethrow_exception(failure);
            return false;
        }
        current = std::move(ready.front());
        ready.pop_front();
        currentAt = 0;
        changed.notify_all();
        return true;
    }
};

DataSet::SequentialRead::SequentialRead(const DataSet &ds, int from) : m_ds(ds)
{
    if (!ds.m_paged || ds.m_stream || from < 0 || from >= ds.m_dbRows)
        return;
    QSqlDatabase db = ds.database();
    const QString file = db.databaseName();
    if (!db.isOpen() || (Db::dialect(db) == Dialect::Sqlite && (file.isEmpty() || file.contains(QLatin1String(":memory:")))))
        return;   // nothing another connection could open
    if (TransactionDepth(db) > 0)
        return;   // another connection would not see the transaction's changes
    const bool pg = Db::dialect(db) == Dialect::Postgres;
    SqlParams params = ds.m_params;
    QString text = ds.m_pageSelect;
    const QString ex = ds.exclusion(params);
    if (!ex.isEmpty())
        text += QStringLiteral(" WHERE ") + ex;
    text += QStringLiteral(" ORDER BY ") + ds.orderSql(false);
    if (from > 0)
        text += (pg ? QString() : QStringLiteral(" LIMIT -1")) + QStringLiteral(" OFFSET ") + QString::number(from);

    auto stream = std::make_unique<Stream>();
    stream->pos = from;
    Stream *st = stream.get();
    std::vector<FieldType> types;
    for (int i = 0; i < ds.m_dataFields; ++i)
        types.push_back(ds.m_baseFields[i].type);
    std::vector<int> termFields;
    for (const Term &t : ds.m_terms)
        termFields.push_back(t.field);
    const int pageRows = ds.m_pageSize;
    const int wanted = ds.m_dbRows - from;
    const QString source = ds.m_connection;
    const QString name = QStringLiteral("DataSetStream_%1").arg(quintptr(st), 0, 16);
    st->thread = QThread::create([st, text, params, types, termFields, pageRows, wanted, source, name, pg] {
        auto finish = [st](std::exception_ptr failure, bool unavailable) {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->failure = failure;
            st->unavailable = unavailable;
            st->done = true;
            st->changed.notify_all();
        };
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            if (!db.open()) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                finish(nullptr, true);
                return;
            }
            std::exception_ptr failure;
            try {
                if (pg)
                    Sql::execute(QStringLiteral("SET jit = off"), {}, db);   // as the main connection has it
                Sql q(db);
                q.setForwardOnly(true);
                q.exec(text, params);
                QSqlQuery &qq = q.query();
                const int n = int(types.size());
                const int terms = int(termFields.size());
                int read = 0;
                bool more = true;
                while (more && read < wanted && !st->stop) {
                    auto page = std::make_unique<Page>();
                    page->start = read;
                    for (int i = 0; i < n; ++i)
                        page->cols.push_back(std::make_unique<Column>(types[size_t(i)]));
                    int r = 0;
                    while (r < pageRows && read + r < wanted && (more = qq.next())) {
                        for (int i = 0; i < n; ++i)
                            page->cols[size_t(i)]->put(r, qq.value(i));
                        for (int t = 0; t < terms; ++t)
                            page->order.push_back(qq.value(termFields[size_t(t)]));
                        ++r;
                    }
                    if (!more && qq.lastError().isValid() && qq.lastError().type() != QSqlError::NoError)
                        throw DbError(qq.lastError().driverText() + QStringLiteral(": ") + qq.lastError().databaseText(),
                                      qq.lastError().nativeErrorCode(), text);
                    if (r == 0)
                        break;
                    page->count = r;
                    for (auto &c : page->cols)
                        c->shrink();
                    read += r;
                    std::unique_lock<std::mutex> lock(st->mutex);
                    st->changed.wait(lock, [&] { return st->ready.size() < Stream::Ahead || st->stop; });
                    st->ready.push_back(std::move(page));
                    st->changed.notify_all();
                }
            } catch (...) {
                failure = std::current_exception();
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            finish(failure, false);
        }
    });
    st->thread->start();
    ds.m_stream = std::move(stream);
}

DataSet::SequentialRead::~SequentialRead()
{
    m_ds.m_stream.reset();
}

// The page of the walk that starts at row (rows before it that are held already are passed
// over), ending before gapEnd; null when the walk cannot serve the row.
DataSet::Page *DataSet::streamedPage(int row, int gapEnd) const
{
    Stream &st = *m_stream;
    // Rows held already are passed over in the walk; a jump far ahead is read as usual.
    if (st.unavailable || row < st.pos || row - st.pos > std::max(16384, 4 * m_pageSize))
        return nullptr;
    auto available = [&] {
        if (st.current && st.currentAt < st.current->count)
            return true;
        return st.take() && st.current->count > 0;
    };
    while (st.pos < row) {
        if (!available())
            return nullptr;
        const int skip = std::min(row - st.pos, st.current->count - st.currentAt);
        st.currentAt += skip;
        st.pos += skip;
    }
    if (!available())
        return nullptr;   // rows went missing meanwhile: read as usual
    const int terms = int(m_terms.size());
    const int n = std::min(st.current->count - st.currentAt, gapEnd - row);
    std::unique_ptr<Page> page;
    if (st.currentAt == 0 && n == st.current->count) {
        page = std::move(st.current);
    } else {
        page = std::make_unique<Page>();
        for (int i = 0; i < m_dataFields; ++i) {
            page->cols.push_back(std::make_unique<Column>(m_baseFields[i].type));
            for (int r = 0; r < n; ++r)
                page->cols.back()->put(r, st.current->cols[size_t(i)]->get(st.currentAt + r));
        }
        page->order.assign(st.current->order.begin() + size_t(st.currentAt) * terms,
                           st.current->order.begin() + size_t(st.currentAt + n) * terms);
        st.currentAt += n;
    }
    st.pos += n;
    page->start = row;
    page->count = n;
    page->exactEnds = true;
    page->used = ++m_tick;
    Page *kept = page.get();
    m_pages[row] = std::move(page);
    evict(kept);
    return kept;
}

DataSet::Page &DataSet::pageFor(int row) const
{
    auto it = m_pages.upper_bound(row);
    if (it != m_pages.begin()) {
        Page &p = *std::prev(it)->second;
        if (row < p.start + p.count) {
            p.used = ++m_tick;
            return p;
        }
    }
    const Page *before = it != m_pages.begin() ? std::prev(it)->second.get() : nullptr;
    const Page *after = it != m_pages.end() ? it->second.get() : nullptr;
    const int gapStart = before ? before->start + before->count : 0;
    const int gapEnd = after ? after->start : m_dbRows;
    if (m_stream)
        if (Page *p = streamedPage(row, gapEnd))
            return *p;
    const int ps = m_pageSize;
    const int terms = int(m_terms.size());
    if (before && before->exactEnds && row - gapStart < ps) {
        const QVector<QVariant> vals = before->values(before->count - 1, terms);
        fetch(gapStart, std::min(ps, gapEnd - gapStart), &vals, false, false);
    } else if (after && after->exactEnds && gapEnd - row <= ps) {
        const int n = std::min(ps, gapEnd - gapStart);
        const QVector<QVariant> vals = after->values(0, terms);
        fetch(gapEnd - n, n, &vals, true, false);
    } else {
        const int s = std::max(gapStart, row - row % ps);
        const int e = std::min(gapEnd, s + ps);
        fetch(s, e - s, nullptr, s > m_dbRows - e, false);
    }
    Page &p = *std::prev(m_pages.upper_bound(row))->second;
    return p;
}

DataSet::Column *DataSet::cell(int row, int field, int &at) const
{
    if (!m_paged || row >= m_dbRows) {
        at = m_paged ? row - m_dbRows : row;
        return m_cols[field].get();
    }
    Page &p = pageFor(row);
    at = row - p.start;
    return p.cols[field].get();
}

int DataSet::countBefore(const QVector<QVariant> &vals) const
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

bool DataSet::leadIndexed() const
{
    if (m_leadIndexed >= 0)
        return m_leadIndexed == 1;
    // Unknown (a computed column, no table of origin): taken as indexed, which counts as before.
    bool indexed = true;
    const int f = m_terms.isEmpty() ? -1 : m_terms[0].field;
    const Origin o = f >= 0 ? m_origins.value(f) : Origin();
    QSqlDatabase db = database();
    // An index whose first column it is, over every row (not partial).
    if (o.pgTable != 0 && o.pgColumn > 0)
        indexed = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_index WHERE indrelid = :t AND indkey[0] = :c "
                                             "AND indpred IS NULL"),
                              {{QStringLiteral(":t"), qlonglong(o.pgTable)}, {QStringLiteral(":c"), o.pgColumn}}, db)
                      .toInt() > 0;
    else if (!o.table.isEmpty() && Db::dialect(db) == Dialect::Sqlite)
        indexed = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list(:t) l JOIN pragma_index_info(l.name) i "
                                             "WHERE l.partial = 0 AND i.seqno = 0 AND lower(i.name) = lower(:c)"),
                              {{QStringLiteral(":t"), o.table}, {QStringLiteral(":c"), m_rawNames[f]}}, db)
                      .toInt() > 0;
    m_leadIndexed = indexed ? 1 : 0;
    return indexed;
}

// Holds a page from row pos (whose order values are vals) on, unless pos is held already.
void DataSet::loadPageAt(int pos, const QVector<QVariant> &vals) const
{
    auto it = m_pages.upper_bound(pos);
    if (it != m_pages.begin()) {
        const Page &p = *std::prev(it)->second;
        if (pos < p.start + p.count)
            return;
    }
    const int gapEnd = it != m_pages.end() ? it->second->start : m_dbRows;
    fetch(pos, std::min(m_pageSize, gapEnd - pos), &vals, false, true);
}

// The position of the first row of the list matching where (on the paged query's columns).
int DataSet::positionOf(const QString &where, SqlParams params, bool &found, bool inRowSql)
{
    found = false;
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
    if (pos >= m_dbRows)
        return -1;   // others added rows before it meanwhile
    loadPageAt(pos, vals);
    found = true;
    return pos;
}

void DataSet::close()
{
    const State old = m_state;
    emit aboutToReset();
    m_cols.clear();
    dropPages();
    m_sums.clear();
    m_excluded.clear();
    m_paged = false;
    m_dbRows = 0;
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

void DataSet::refresh()
{
    if (!m_open) {
        open();
        return;
    }
    postIfEditing();
    const int k = keyIndex();
    const int oldRow = m_recNo;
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
    if (key.isValid() && !key.isNull() && m_paged) {
        bool found = false;
        const int pos = positionOf(m_keySql + QStringLiteral(" = :pg_key"), {{QStringLiteral(":pg_key"), key}}, found, m_useRowSql);
        if (found)
            row = pos;
    } else if (key.isValid() && !key.isNull()) {
        for (int r = 0; r < m_rows; ++r)
            if (storedAt(r, k) == key) {
                row = r;
                break;
            }
    }
    if (row < 0 && m_rows > 0)
        row = std::clamp(oldRow, 0, m_rows - 1);
    if (row != m_recNo) {
        m_recNo = row;
        emit currentChanged(row);
    }
    if (afterScroll)
        afterScroll(*this);
}

// ---------------------------------------------------------------------------------------------
// Fields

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
    if (s->typeSet && f.kind != FieldKind::Lookup)
        f.type = s->type;
    if (s->rangeSet)
        f.range = s->range;
}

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
        if (f.kind != FieldKind::Data)
            f.readOnly = true;
        m_fields.push_back(f);
    }
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldByName.contains(m_fields[i].name.toLower()))
            m_fieldByName.insert(m_fields[i].name.toLower(), i);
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
    m_settings[name.toLower()].caption = caption.isNull() ? QStringLiteral("") : caption;
    rebuildFields();
    emit fieldsChanged();
}

void DataSet::setFieldMaxLength(const QString &name, int maxLength)
{
    m_settings[name.toLower()].maxLength = std::max(0, maxLength);
    rebuildFields();
    emit fieldsChanged();
}

void DataSet::setFieldReadOnly(const QString &name, bool readOnly)
{
    m_settings[name.toLower()].readOnly = readOnly ? 1 : 0;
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
    if (i >= 0 && i < m_dataFields && m_cols[i]->type != type) {
        // Already open: read the held values again as the new type.
        auto col = std::make_unique<Column>(type);
        for (int r = 0; r < m_cols[i]->size(); ++r)
            col->put(r, m_cols[i]->get(r));
        dropPages();   // read again as the new type
        col->shrink();
        m_cols[i] = std::move(col);
        m_baseFields[i].type = type;
        auto p = m_pending.find(i);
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
    if (m_open)
        loadLookup(*e);
    emit aboutToReset();
    m_extras.push_back(std::move(e));
    rebuildFields();
    emit reset();
}

void DataSet::loadLookup(Extra &e)
{
    QHash<QString, QString> list;
    Sql q(database());
    q.setForwardOnly(true);
    q.exec(e.listSql, e.listParams);
    const bool two = q.record().count() > 1;
    while (q.next())
        list.insert(keyText(q.value(0)), q.value(two ? 1 : 0).toString());
    e.list.swap(list);
}

void DataSet::reloadLookups()
{
    for (auto &e : m_extras)
        if (e->fromQuery)
            loadLookup(*e);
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
    const Column *c = cell(row, field, at);
    return c->get(at);
}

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
    const QVariant key = valueAt(row, e.keyIndex);
    if (key.isNull())
        return nullFieldValue(FieldType::String);
    const auto it = e.list.constFind(keyText(key));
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
    const QVariant v = checkedValue(field, value);
    if (m_state == Browse)
        edit();
    m_pending.insert(field, v);
    m_inputErrors.remove(field);
    emit dataChanged(m_recNo, field);
}

void DataSet::setInputError(const QString &name, const QString &message)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return;
    if (message.isEmpty()) {
        m_inputErrors.remove(i);
        return;
    }
    if (m_open && m_state == Browse && m_rows > 0)
        edit();
    m_inputErrors.insert(i, message);
}

QVariant DataSet::checkedValue(int field, const QVariant &value) const
{
    if (field < 0 || field >= m_fields.size())
        throw std::out_of_range("DataSet: no such field");
    const Field &f = m_fields[field];
    const QString caption = QString(f.caption).replace(QLatin1Char('\n'), QString());
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText) {
        if (const QString why = unstorableTextReason(value.toString()); !why.isEmpty())
            throw FieldValueError(f.name, caption, why);
    }
    QVariant v;
    try {
        v = toFieldValue(f.type, value, f.maxLength);
    } catch (const std::invalid_argument &) {
        // Digits that overflow the conversion are a number too large, not a number being typed.
        static const QRegularExpression numberRx(QStringLiteral("^\\s*[-+]?[\\d,]*\\d[\\d,]*(\\.\\d*)?([eE][-+]?\\d+)?\\s*$"));
        if (isText && (f.type == FieldType::Int || f.type == FieldType::Double || f.type == FieldType::Money)
            && numberRx.match(value.toString()).hasMatch())
            throw FieldValueError(f.name, caption, rangeMessage(f));
        throw;
    }
    if (v.isNull())
        return v;
    if (f.type == FieldType::DateTime) {
        const int y = v.toDateTime().date().year();
        if (y < ValueRanges::MinYear || y > ValueRanges::MaxYear)
            throw FieldValueError(f.name, caption, QStringLiteral("日期超出可保存的范围（0001-01-01 至 9999-12-31），请重新输入。"));
        return v;
    }
    if (!f.range.bounded() || (f.type != FieldType::Int && f.type != FieldType::Double && f.type != FieldType::Money))
        return v;
    const double x = v.toDouble();
    if (!std::isfinite(x) || !f.range.contains(x))
        throw FieldValueError(f.name, caption, rangeMessage(f));
    if (f.range.kind == ValueRange::Integer && x != std::floor(x))
        throw FieldValueError(f.name, caption, rangeMessage(f));
    if (f.range.kind == ValueRange::Float && isText && significantDigits(value.toString()) > 15)
        // A double keeps 15 significant digits: more would not read back as typed.
        throw FieldValueError(f.name, caption, QStringLiteral("数字最多 15 位有效数字，请重新输入。"));
    if (f.range.kind == ValueRange::Decimal && f.range.scale >= 0) {
        // Both back ends keep the column's decimals: PostgreSQL rounds, so round here for SQLite too.
        const double p = std::pow(10.0, f.range.scale);
        return QVariant(std::round(x * p) / p);
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Cursor

void DataSet::moveTo(int row)
{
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
            return false;
        }
    }
    const bool wantNull = !value.isValid() || value.isNull();
    const QString text = value.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int from = 0;
    if (m_paged && idx < m_dataFields) {
        // The database finds the first match and counts the rows before it; rows added here
        // follow every row of the query.
        QString col = QStringLiteral("q.") + quoted(m_rawNames[idx]);
        const bool inRows = m_useRowSql && m_rowCols.contains(m_rawNames[idx].toLower());
        QString where;
        SqlParams params = m_params;
        if (wantNull) {
            where = col + QStringLiteral(" IS NULL");
        } else if (asText) {
            if (f.type == FieldType::Variant && Db::dialect(database()) == Dialect::Postgres)
                col = QStringLiteral("CAST(") + col + QStringLiteral(" AS text)");
            where = caseInsensitive ? QStringLiteral("lower(") + col + QStringLiteral(") = lower(:pg_v)") : col + QStringLiteral(" = :pg_v");
            params.push_back({QStringLiteral(":pg_v"), text});
        } else {
            where = col + QStringLiteral(" = :pg_v");
            params.push_back({QStringLiteral(":pg_v"), f.type == FieldType::Bool && Db::dialect(database()) == Dialect::Sqlite
                                                         ? QVariant(target.toBool() ? 1 : 0) : target});
        }
        bool found = false;
        const int pos = positionOf(where, params, found, inRows);
        if (found) {
            moveTo(pos);
            return true;
        }
        from = m_dbRows;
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

double DataSet::sum(int field) const
{
    if (!m_open || field < 0 || field >= m_fields.size())
        return 0;
    const FieldType type = m_fields[field].type;
    const bool inDatabase = m_paged && field < m_dataFields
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
    auto it = m_sums.find(field);
    if (it == m_sums.end()) {
        const QString col = QStringLiteral("q.") + quoted(m_rawNames[field]);
        SqlParams params = m_params;
        const QString ex = exclusion(params);
        const QString what = type == FieldType::Bool ? QStringLiteral("CASE WHEN ") + col + QStringLiteral(" THEN 1 ELSE 0 END") : col;
        // A column the row SELECT holds is summed there, without the joins the list shows.
        const bool inRows = m_useRowSql && m_rowCols.contains(m_rawNames[field].toLower());
        const QVariant v = Sql::scalar(QStringLiteral("SELECT SUM(") + what + QStringLiteral(")")
                                           + (inRows ? rowsFrom() : QStringLiteral(" FROM (") + m_sql + QStringLiteral(") q"))
                                           + (ex.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ex),
                                       params, database());
        it = m_sums.insert(field, v.isNull() ? 0.0 : v.toDouble());
    }
    double total = *it;
    for (int r = m_dbRows; r < m_rows; ++r) {
        const QVariant v = valueAt(r, field);
        if (!v.isNull())
            total += v.toDouble();
    }
    if (m_state == Edit && m_recNo >= 0 && m_recNo < m_dbRows && m_pending.contains(field)) {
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
    if (m_rows == 0) {
        append();
        return;
    }
    setState(Edit);
}

void DataSet::append()
{
    if (!m_open)
        throw std::logic_error("DataSet: not open");
    postIfEditing();
    if (beforeScroll)
        beforeScroll(*this);
    const int row = m_rows;
    m_insertFrom = m_recNo;
    emit aboutToInsertRow(row);
    for (auto &c : m_cols)
        c->put(m_paged ? row - m_dbRows : row, QVariant());
    ++m_rows;
    m_recNo = row;
    m_pending.clear();
    m_inputErrors.clear();
    emit rowInserted(row);
    setState(Insert);
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // A new row whose defaults failed is not kept.
        m_pending.clear();
        m_inputErrors.clear();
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

void DataSet::post()
{
    if (m_state == Browse)
        return;
    if (!m_inputErrors.isEmpty()) {
        const auto it = std::min_element(m_inputErrors.keyBegin(), m_inputErrors.keyEnd());
        throw FieldValueError(m_fields.value(*it).name, QString(), m_inputErrors.value(*it));
    }
    if (beforePost)
        beforePost(*this);
    const int row = m_recNo;
    QVariant newKey;
    if (!m_updateTable.isEmpty()) {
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
    const bool inserted = m_state == Insert;
    auto put = [this, row](int field, const QVariant &v) {
        int at = 0;
        cell(row, field, at)->put(at, v);
    };
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        put(it.key(), it.value());
    const int k = keyIndex();
    if (newKey.isValid() && !newKey.isNull() && k >= 0 && k < m_dataFields)
        put(k, toFieldValue(m_fields[k].type, newKey));
    if (m_paged) {
        m_sums.clear();
        m_counted = false;
        if (row < m_dbRows) {
            pageFor(row).pinned = true;   // the posted values stay until the list is read again
        } else if (inserted && k >= 0 && k < m_dataFields && !storedAt(row, k).isNull()) {
            // Shown at the end until the list is read again, so not at its place in the pages.
            m_excluded.push_back({QString(), storedAt(row, k)});
        }
    }
    m_pending.clear();
    m_inputErrors.clear();
    setState(Browse);
    emit dataChanged(row, -1);
    if (afterPost)
        afterPost(*this);
}

void DataSet::writeRow(int row, QVariant &newKey)
{
    ensureTableInfo();
    QSqlDatabase db = database();
    const Dialect dialect = Db::dialect(db);
    const int k = keyIndex();
    const QString keyCol = m_tableCols.value(m_keyField.toLower()).name;
    const bool inserting = m_state == Insert;

    QList<int> changed = m_pending.keys();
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
            if (inserting && m_keyByDatabase && v.isNull())
                continue;
            keyGiven = !v.isNull();
        }
        cols << c->name;
        params.push_back({QStringLiteral(":v%1").arg(params.size()), v});
    }

    if (inserting) {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO ") + m_updateTable + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names;
            for (const auto &p : params)
                names << p.first;
            sql = QStringLiteral("INSERT INTO ") + m_updateTable + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        const bool readBack = m_keyByDatabase && !keyGiven;
        if (readBack && dialect == Dialect::Postgres)
            sql += QStringLiteral(" RETURNING ") + keyCol;
        Sql q(db);
        q.exec(sql, params);
        if (readBack)
            newKey = dialect == Dialect::Postgres ? (q.next() ? q.value(0) : QVariant()) : q.query().lastInsertId();
        return;
    }

    if (cols.isEmpty())
        return;
    if (k < 0)
        throw std::logic_error("DataSet: the key field is not in the SELECT");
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
    m_state = Browse;
    removeRowAt(row);
    m_recNo = m_rows == 0 ? -1 : std::clamp(m_insertFrom, 0, m_rows - 1);
    emit stateChanged(Browse);
    emit currentChanged(m_recNo);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::removeRowAt(int row)
{
    emit aboutToRemoveRow(row);
    if (m_paged && row < m_dbRows) {
        // The row leaves its page; the pages after it move up one row.
        Page &p = pageFor(row);
        const int at = row - p.start;
        for (auto &c : p.cols)
            c->erase(at);
        const size_t terms = m_terms.size();
        p.order.erase(p.order.begin() + qsizetype(size_t(at) * terms), p.order.begin() + qsizetype(size_t(at + 1) * terms));
        --p.count;
        std::vector<std::unique_ptr<Page>> later;
        for (auto it = m_pages.upper_bound(p.start); it != m_pages.end();)
        {
            later.push_back(std::move(it->second));
            it = m_pages.erase(it);
        }
        if (p.count == 0)
            m_pages.erase(p.start);
        for (auto &l : later) {
            --l->start;
            m_pages[l->start] = std::move(l);
        }
        --m_dbRows;
        m_sums.clear();
        m_counted = false;
    } else {
        for (auto &c : m_cols)
            c->erase(m_paged ? row - m_dbRows : row);
    }
    --m_rows;
    if (m_recNo >= m_rows)
        m_recNo = m_rows - 1;
    emit rowRemoved(row);
}

void DataSet::remove()
{
    if (!m_open || m_rows == 0)
        return;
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
    if (m_state == Edit) {
        m_pending.clear();
        m_inputErrors.clear();
        setState(Browse);
    }
    if (m_paged && row >= m_dbRows) {
        // A row added here: its key no longer needs keeping out of the pages.
        const QVariant key = storedAt(row, keyIndex());
        for (auto it = m_excluded.begin(); it != m_excluded.end(); ++it)
            if (it->second == key) {
                m_excluded.erase(it);
                break;
            }
    }
    removeRowAt(row);
    m_recNo = m_rows == 0 ? -1 : std::min(row, m_rows - 1);
    emit currentChanged(m_recNo);
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}
