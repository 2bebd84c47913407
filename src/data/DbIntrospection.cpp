/*
 * Finds out what tables and result columns look like, in SQLite's way or PostgreSQL's. For each
 * field resultColumns takes the origin from originOf and a first type from resultType; then on
 * PostgreSQL it restores the spelling of names, and on SQLite it refines the type from the
 * declared types that tableColumns reads. selectWithDatesAsText builds a second SELECT from the
 * record of an earlier run, while leadsAnIndex and estimatedRows work from a ColumnOrigin such as
 * originOf fills.
 */
#include "data/DbIntrospection.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"
#include "data/SqlText.h"
#include <QRegularExpression>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <libpq-fe.h>

namespace {
// PostgreSQL type oids as the driver reports them.
constexpr int PgDate = 1082;
constexpr int PgTimestamp = 1114;
constexpr int PgVarchar = 1043;
constexpr int PgChar = 1042;

// Oid 1184 also reads as DateTime in typeFromPgOid but is left out here, so such a column never
// gets pgDate and is not rewritten as text.
bool isPgDate(int oid) { return oid == PgTimestamp || oid == PgDate; }

// Type (and maximum length) from a declared column type: VARCHAR(20), DATETIME, NUMERIC, ...
bool typeFromDecl(const QString &declared, FieldType &type, int &maxLength)
{
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty())
        return false;
    maxLength = 0;
    static const QRegularExpression lenRx(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    // The length pattern wants a single number in brackets and is tried for text types alone:
    // VARCHAR(20) gives String and 20, TEXT gives String and 0, NUMERIC(10,2) gives Money and 0.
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

bool typeFromPgOid(int oid, FieldType &type)
{
    switch (oid) {
    case 16: type = FieldType::Bool; return true;
    case 20: case 21: case 23: type = FieldType::Int; return true;
    case 700: case 701: type = FieldType::Double; return true;
    case 1700: case 790: type = FieldType::Money; return true;
    case PgDate: case PgTimestamp: case 1184: type = FieldType::DateTime; return true;
    case 17: type = FieldType::Blob; return true;
    case 25: case PgChar: case PgVarchar: type = FieldType::String; return true;
    // An unknown oid leaves type untouched, which lets resultType keep what typeFromMeta gave.
    default: return false;
    }
}

Db::ColumnOrigin originOf(const QSqlQuery &q, int column, const QSqlField &field)
{
    Db::ColumnOrigin o;
    o.table = field.tableName();
    const QSqlResult *r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    // The type name may have a space before the star, so spaces are removed before comparing. The
    // comparison must come before the cast below: the variant holds a pointer, and constData
    // points to that pointer.
    const QByteArray type = QByteArray(h.isValid() ? h.typeName() : "").replace(' ', "");
    if (type == "PGresult*" || type == "pg_result*") {
        const PGresult *res = *static_cast<const PGresult *const *>(h.constData());
        if (res) {
            // Both calls count result columns from 0, but PQftablecol answers with a table column
            // number from 1; a computed column gives 0 for both. The result still belongs to the
            // driver and must not be cleared here.
            o.pgTable = PQftable(res, column);
            o.pgColumn = PQftablecol(res, column);
        }
    }
    return o;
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
            // A doubled quote needs no case of its own: 'it''s' is skipped as two literals side by
            // side. An unclosed quote ends the scan.
            const int close = int(sql.indexOf(QLatin1Char('\''), i + 1));
            i = close < 0 ? n : close + 1;
        } else if (isWord(c)) {
            int j = i + 1;
            while (j < n && isWord(sql.at(j)))
                ++j;
            const QString word = sql.mid(i, j - i);
            // A word that starts with a digit is still consumed whole, so 1e5 leaves no name e5
            // behind. SELECT CustName AS cn maps custname to CustName and cn to cn, and the
            // keywords go in as well.
            if (!word.at(0).isDigit() && !out.contains(word.toLower()))
                out.insert(word.toLower(), word);
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}
}

namespace Db {

QHash<QString, TableColumn> tableColumns(const QString &table, QSqlDatabase db)
{
    QHash<QString, TableColumn> out;
    if (!SqlText::isIdentifier(table))
        return out;
    Sql q(db);
    if (dialect(db) == Dialect::Postgres)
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

FieldType resultType(const QSqlField &field, Dialect dialect)
{
    FieldType type = typeFromMeta(field.metaType().id());
    // The oid overrules the value type the driver chose: oid 1700 becomes Money whatever metaType
    // says.
    if (dialect == Dialect::Postgres)
        typeFromPgOid(field.typeID(), type);
    return type;
}

QVector<ResultColumn> resultColumns(const QSqlQuery &q, const QSqlRecord &rec, const QString &selectText,
                                    const QString &updateTable, const QHash<QString, TableColumn> &updateColumns,
                                    QSqlDatabase db)
{
    const bool pg = dialect(db) == Dialect::Postgres;
    QHash<QString, QHash<QString, TableColumn>> origins;   // SQLite: declared types by origin table
    const QHash<QString, QString> spellings = pg ? spellingsOf(selectText) : QHash<QString, QString>();
    QVector<ResultColumn> out;
    out.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField sf = rec.field(i);
        ResultColumn c;
        c.name = c.rawName = sf.name();
        c.origin = originOf(q, i, sf);
        c.type = resultType(sf, pg ? Dialect::Postgres : Dialect::Sqlite);
        const QString lower = c.name.toLower();
        if (pg) {
            c.pgDate = isPgDate(sf.typeID());
            // PostgreSQL folds unquoted names to lower case: take the spelling of the SELECT
            // text, else the schema's, so names (and default captions) are the same on both.
            if (c.name == lower) {
                // A name reported with capitals was quoted in the SQL and never gets here. With
                // custname reported and CustName in the text, name becomes CustName while rawName
                // stays custname.
                QString spelt = spellings.value(c.name);
                if (spelt.isEmpty())
                    spelt = Schema::spelling(c.name);
                if (!spelt.isEmpty())
                    c.name = spelt;
            }
            if ((sf.typeID() == PgVarchar || sf.typeID() == PgChar) && sf.length() > 0)
                c.maxLength = sf.length();
            // The declared type of a column of the update table gives its range.
            const QString origin = sf.tableName();
            // A field whose table the driver does not name still takes the range when the update
            // table has a column so called. A field known to come from another table must not, as
            // its name may match by chance.
            if (origin.isEmpty() || origin.compare(updateTable, Qt::CaseInsensitive) == 0) {
                const auto d = updateColumns.constFind(c.name.toLower());
                if (d != updateColumns.cend())
                    c.range = ValueRanges::fromDeclaredType(d->declType);
            }
        } else {
            // The driver reads DATETIME as text; the declared type of the origin column says more.
            QString origin = sf.tableName();
            if (origin.isEmpty() && !updateTable.isEmpty() && updateColumns.contains(lower))
                origin = updateTable;
            if (!origin.isEmpty()) {
                // An origin table is queried at most once per call, and an empty answer is kept
                // too. The update table's columns come from the caller and cost no query.
                auto it = origins.find(origin.toLower());
                if (it == origins.end())
                    it = origins.insert(origin.toLower(), origin.compare(updateTable, Qt::CaseInsensitive) == 0
                                                              ? updateColumns : tableColumns(origin, db));
                const auto d = it->find(lower);
                FieldType t;
                int len = 0;
                // The lookup goes by result name, so a column renamed to something its table lacks
                // finds no entry and keeps the driver's type, no length and the default range.
                if (d != it->end() && typeFromDecl(d->declType, t, len)) {
                    c.type = t;
                    c.maxLength = len;
                    c.range = ValueRanges::fromDeclaredType(d->declType);
                    // Only a declared integer can turn into Bool; its range stays the one taken
                    // from the declared type.
                    if (t == FieldType::Int && Schema::isYesNo(origin, c.name))
                        c.type = FieldType::Bool;
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

QString dateAsText(const QString &column)
{
    // The column text goes into the SQL as it is, so it must already be quoted. Fractions of a
    // second are dropped: 14:07:09.5 reads as 14:07:09. NULL stays NULL.
    return QStringLiteral("to_char(") + column + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS')");
}

QString selectWithDatesAsText(const QString &text, const QSqlRecord &rec, bool ownLimit,
                              const std::function<bool(const QSqlField &)> &asDate)
{
    // The text ends up in brackets as a subquery named q, so it must be one bare SELECT without a
    // closing semicolon.
    QStringList list;
    QSet<QString> names;
    bool dates = false;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // A repeated name leaves the set smaller than the record: id, id, made gives 2 names for 3
        // fields. The answer is then empty, because q.id would be ambiguous in the outer SELECT.
        names.insert(f.name());
        const QString col = QStringLiteral("q.") + SqlText::quoted(f.name());
        if (isPgDate(f.typeID()) && asDate(f)) {
            list << dateAsText(col) + QStringLiteral(" AS ") + SqlText::quoted(f.name());
            dates = true;
        } else {
            list << col;
        }
    }
    if (!dates || names.size() != rec.count())
        return QString();
    // OFFSET 0 keeps the inner SELECT, and so its order, a query of its own.
    return QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + text
           + (ownLimit ? QString() : QStringLiteral(" OFFSET 0")) + QStringLiteral(") q");
}

bool leadsAnIndex(const ColumnOrigin &o, const QString &column, QSqlDatabase db)
{
    // PostgreSQL goes by column number, not by the name passed in. indkey counts from 0, so
    // indkey[0] is the leading column; an expression there is stored as 0 and cannot match, since
    // pgColumn is above 0. The unsigned oid is widened so that a high one does not turn negative.
    if (o.pgTable != 0 && o.pgColumn > 0)
        return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_index WHERE indrelid = :t AND indkey[0] = :c "
                                          "AND indpred IS NULL"),
                           {{QStringLiteral(":t"), qlonglong(o.pgTable)}, {QStringLiteral(":c"), o.pgColumn}}, db)
                   .toInt() > 0;
    // seqno 0 marks the first column of an index: with one index on (a, b), a gives true and b
    // gives false.
    if (!o.table.isEmpty() && dialect(db) == Dialect::Sqlite)
        return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list(:t) l JOIN pragma_index_info(l.name) i "
                                          "WHERE l.partial = 0 AND i.seqno = 0 AND lower(i.name) = lower(:c)"),
                           {{QStringLiteral(":t"), o.table}, {QStringLiteral(":c"), column}}, db)
                   .toInt() > 0;
    return true;
}

double estimatedRows(const ColumnOrigin &o, QSqlDatabase db)
{
    // originOf sets an oid for PostgreSQL results alone, so a SQLite origin returns here and
    // pg_class is not queried.
    if (o.pgTable == 0)
        return 0;
    return Sql::scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = :t"),
                       {{QStringLiteral(":t"), qlonglong(o.pgTable)}}, db)
        .toDouble();
}

}
