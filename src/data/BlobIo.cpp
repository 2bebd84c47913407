/*
 * Moves one large column value between a QIODevice or a sink and one table row, at most one Piece
 * at a time. The three public functions at the end check the table and column names, since these
 * are pasted into the SQL text, and then choose the SQLite or the PostgreSQL routine. On SQLite
 * the row first gets a zero blob of the final size, which an incremental handle then overwrites.
 * On PostgreSQL the bytes go out as hexadecimal through COPY, and a replace stages them in a
 * temporary table. Both work on the native handle of the caller's own connection, so the
 * transaction open there covers them.
 */
#include "data/BlobIo.h"
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <memory>
#include <stdexcept>

namespace BlobIo {

namespace {
// 1,048,576 bytes. In hexadecimal a piece doubles to 2 MiB, still far inside the int lengths that
// SQLite and libpq take.
constexpr qint64 Piece = qint64(1) << 20;

[[noreturn]] void readFailed(QIODevice &source)
{
    throw std::runtime_error(QStringLiteral("无法读取文件（%1）").arg(source.errorString()).toStdString());
}

// Reads exactly n bytes unless the source ends first; returns what was read.
qint64 readPiece(QIODevice &source, char *into, qint64 n)
{
    // A device may hand over fewer bytes than asked for without being at its end, so one short
    // read proves nothing. Asking for 100 and getting 60 makes the next round ask for the other 40
    // at into + 60.
    qint64 got = 0;
    while (got < n) {
        const qint64 r = source.read(into + got, n - got);
        if (r < 0)
            readFailed(source);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// The driver's native handle; typeNames lists how the driver may spell its type.
template <class Handle> Handle driverHandle(QSqlDatabase db, std::initializer_list<const char *> typeNames)
{
    // handle() gives a QVariant that holds the driver's pointer; a database without a driver gives
    // an invalid one, whose empty type name matches nothing in the list.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // Blanks are dropped so that "PGconn *" and "PGconn*" compare equal.
    const QByteArray type = QByteArray(v.isValid() ? v.typeName() : "").replace(' ', "");
    bool known = false;
    for (const char *name : typeNames)
        known = known || type == name;
    if (!known)
        throw DbError(QStringLiteral("no native handle"), QString(), QString::fromLatin1(v.typeName()));
    // constData() points at the stored pointer, not at the connection, hence the cast to a pointer
    // to Handle and the dereference. The compiler can't check this cast; the type name tested
    // above is what justifies it.
    Handle h = *static_cast<const Handle *>(v.constData());
    if (!h)
        throw DbError(QStringLiteral("connection not open"), QString(), QString::fromLatin1(type));
    return h;
}

// ---- SQLite: the row is inserted with a zero blob of the right size, then filled in place.

[[noreturn]] void sqliteFailed(sqlite3 *h, const QString &what)
{
    // SQLite keeps message and code for the latest call on the connection, so this has to run
    // before another call on h, the closing of a blob included.
    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::number(sqlite3_extended_errcode(h)), what);
}

// Closes the handle on each way out, also when progress or the sink throws; an open handle would
// otherwise stay active on the connection.
struct BlobCloser {
    void operator()(sqlite3_blob *b) const { sqlite3_blob_close(b); }
};

// Incremental blob I/O addresses a row by its rowid, whatever the table's own key is. The result
// is -1 when no row has the key.
qint64 sqliteRowId(const QString &table, const QString &keyColumn, const QVariant &key, QSqlDatabase db)
{
    const QVariant id = Sql::scalar(QStringLiteral("SELECT rowid FROM ") + table + QStringLiteral(" WHERE ") + keyColumn
                                        + QStringLiteral(" = :key"),
                                    {{QStringLiteral(":key"), key}}, db);
    return id.isValid() && !id.isNull() ? id.toLongLong() : -1;
}

// Writes size bytes from source into the zero blob of the row, piece by piece.
void sqliteFill(const QString &table, const QString &blobColumn, qint64 rowId, QIODevice &source, qint64 size,
                const Progress &progress, QSqlDatabase db)
{
    sqlite3 *h = driverHandle<sqlite3 *>(db, {"sqlite3*"});
    sqlite3_blob *raw = nullptr;
    // The flag 1 opens the blob for writing. Such a handle can overwrite bytes but not change the
    // length, so the row must already hold a blob of size bytes.
    if (sqlite3_blob_open(h, "main", table.toUtf8().constData(), blobColumn.toUtf8().constData(), rowId, 1, &raw)
        != SQLITE_OK)
        sqliteFailed(h, QStringLiteral("blob open"));
    std::unique_ptr<sqlite3_blob, BlobCloser> blob(raw);
    QByteArray buffer(qsizetype(qMin(size, Piece)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        // 2,500,000 bytes go out as 1,048,576, 1,048,576 and 402,848, at offsets 0, 1,048,576 and
        // 2,097,152. What the source holds beyond size is left unread.
        const qint64 n = readPiece(source, buffer.data(), qMin(Piece, size - done));
        // Going on would leave the rest of the blob as zeros, so an early end of the source is an
        // error and the caller's rollback removes the row's half-filled value.
        if (n == 0)
            throw std::runtime_error("the file became shorter while it was read");
        // Both casts hold because sqliteInsert() and sqliteReplace() refuse sizes above the int
        // range before they come here.
        if (sqlite3_blob_write(blob.get(), buffer.constData(), int(n), int(done)) != SQLITE_OK)
            sqliteFailed(h, QStringLiteral("blob write"));
        done += n;
        if (progress)
            progress(done, size);
    }
}

void sqliteInsert(const QString &table, const SqlParams &fields, const QString &blobColumn, QIODevice &source,
                  qint64 size, const Progress &progress, QSqlDatabase db)
{
    // SQLite's blob calls take int lengths and offsets, so 2,147,483,647 bytes is the limit. It is
    // tested before the INSERT, while the table is still untouched.
    if (size > std::numeric_limits<int>::max())
        throw std::runtime_error("file too large for one stored value");
    QString columns, values;
    SqlParams params;
    // Each entry ends in a comma because the blob column follows: fields A and B give "A, B, " and
    // ":A, :B, ". With no fields both texts stay empty and the statement is still well formed.
    for (const auto &[column, value] : fields) {
        columns += column + QStringLiteral(", ");
        values += QStringLiteral(":") + column + QStringLiteral(", ");
        params.push_back({QStringLiteral(":") + column, value});
    }
    params.push_back({QStringLiteral(":BlobSize"), size});
    Sql q(db);
    q.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns + blobColumn + QStringLiteral(") VALUES (")
               + values + QStringLiteral("zeroblob(:BlobSize))"),
           params);
    // For SQLite the last insert id is the rowid, which is what the blob handle needs. It is taken
    // straight after the INSERT, before another insert on the connection could replace it.
    sqliteFill(table, blobColumn, q.query().lastInsertId().toLongLong(), source, size, progress, db);
}

// "SET a = :s0, ..." and "key = :key AND m = :m0 ..." of a replace; extra is added to the SET.
void replaceParts(const QString &keyColumn, const QVariant &key, const SqlParams &match, const SqlParams &fields,
                  QString &set, QString &where, SqlParams &params)
{
    // Numbered names keep a column apart that appears in both lists. With key column K, fields {A:
    // 1} and match {B: 2, C: null}, set becomes "A = :s0" and where "K = :key AND B = :m0 AND C IS
    // NULL".
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString name = QStringLiteral(":s") + QString::number(i);
        set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + fields.at(i).first + QStringLiteral(" = ") + name;
        params.push_back({name, fields.at(i).second});
    }
    where = keyColumn + QStringLiteral(" = :key");
    params.push_back({QStringLiteral(":key"), key});
    for (size_t i = 0; i < match.size(); ++i) {
        const QVariant &v = match.at(i).second;
        // In SQL "= NULL" holds for no row, so a null needs IS NULL and binds no parameter. The
        // numbering then skips an index, which is harmless as text and parameter take the same
        // name.
        if (v.isNull() || !v.isValid()) {
            where += QStringLiteral(" AND ") + match.at(i).first + QStringLiteral(" IS NULL");
            continue;
        }
        const QString name = QStringLiteral(":m") + QString::number(i);
        where += QStringLiteral(" AND ") + match.at(i).first + QStringLiteral(" = ") + name;
        params.push_back({name, v});
    }
}

// One UPDATE sets the fields and swaps the old blob for zeros, then sqliteFill() writes the new
// bytes. The old content is therefore gone before the source is first read, and a rollback is what
// brings it back.
bool sqliteReplace(const QString &table, const QString &keyColumn, const QVariant &key, const SqlParams &match,
                   const SqlParams &fields, const QString &blobColumn, QIODevice &source, qint64 size,
                   const Progress &progress, QSqlDatabase db)
{
    if (size > std::numeric_limits<int>::max())
        throw std::runtime_error("file too large for one stored value");
    QString set, where;
    SqlParams params;
    replaceParts(keyColumn, key, match, fields, set, where, params);
    set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + blobColumn + QStringLiteral(" = zeroblob(:BlobSize)");
    params.push_back({QStringLiteral(":BlobSize"), size});
    // No row changed means the key is absent or a match column differs; the source has not been
    // read then.
    if (Sql::execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set + QStringLiteral(" WHERE ") + where,
                     params, db)
        == 0)
        return false;
    // The row is looked up by its key alone: match was settled by the UPDATE, and its columns may
    // hold new values by now if fields set them.
    sqliteFill(table, blobColumn, sqliteRowId(table, keyColumn, key, db), source, size, progress, db);
    return true;
}

// False means that the key has no row. A NULL and an empty blob both give true without a call of
// sink or progress.
bool sqliteRead(const QString &table, const QString &blobColumn, const QString &keyColumn, const QVariant &key,
                const Sink &sink, const Progress &progress, QSqlDatabase db)
{
    const qint64 rowId = sqliteRowId(table, keyColumn, key, db);
    if (rowId < 0)
        return false;
    // SQLite opens no blob handle on a NULL value, so that case is settled before the attempt.
    if (Sql::scalar(QStringLiteral("SELECT ") + blobColumn + QStringLiteral(" IS NULL FROM ") + table
                        + QStringLiteral(" WHERE rowid = :r"),
                    {{QStringLiteral(":r"), rowId}}, db)
            .toBool())
        return true;
    sqlite3 *h = driverHandle<sqlite3 *>(db, {"sqlite3*"});
    sqlite3_blob *raw = nullptr;
    // The flag 0 opens the blob for reading. When no handle can be had, the value is fetched whole
    // but still handed on in pieces, so the sink meets the same sizes on either way.
    if (sqlite3_blob_open(h, "main", table.toUtf8().constData(), blobColumn.toUtf8().constData(), rowId, 0, &raw)
        != SQLITE_OK) {
        // A value stored as text (by an import or another program) has no blob handle: read it whole.
        const QByteArray whole = Sql::scalar(QStringLiteral("SELECT ") + blobColumn + QStringLiteral(" FROM ") + table
                                                 + QStringLiteral(" WHERE rowid = :r"),
                                             {{QStringLiteral(":r"), rowId}}, db)
                                     .toByteArray();
        for (qint64 off = 0; off < whole.size(); off += Piece) {
            const qint64 n = qMin(Piece, whole.size() - off);
            sink(whole.constData() + off, n);
            if (progress)
                progress(off + n, whole.size());
        }
        return true;
    }
    std::unique_ptr<sqlite3_blob, BlobCloser> blob(raw);
    const qint64 size = sqlite3_blob_bytes(blob.get());
    QByteArray buffer(qsizetype(qMin(size, Piece)), Qt::Uninitialized);
    // off moves on by a whole Piece and n trims the last one: 1,048,577 bytes arrive as 1,048,576
    // and 1.
    for (qint64 off = 0; off < size; off += Piece) {
        const qint64 n = qMin(Piece, size - off);
        if (sqlite3_blob_read(blob.get(), buffer.data(), int(n), int(off)) != SQLITE_OK)
            sqliteFailed(h, QStringLiteral("blob read"));
        // The next round reads into the same buffer, so a sink that needs the bytes later has to
        // copy them.
        sink(buffer.constData(), n);
        if (progress)
            progress(off + n, size);
    }
    return true;
}

// ---- PostgreSQL: COPY streams the row in, a binary result brings the value out unescaped.

struct ResultFree {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A lost session is told as Sql's statements tell it; the caller may still use the libpq handle
// (to end a COPY), so the connection is opened again only at the next statement.
[[noreturn]] void pgFailed(const QSqlDatabase &db, PGconn *c, const PGresult *r, const QString &sql)
{
    // A failed send has no result object, so the text then comes from the connection and the state
    // stays empty. Both are turned into QStrings here, before unwinding frees r.
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char *text = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    throw Db::failure(db, QSqlError(QString::fromUtf8(text).trimmed(), QString(), QSqlError::StatementError,
                                    QString::fromLatin1(state ? state : "")), sql, false);
}

// One value in COPY's text format.
QByteArray copyText(const QVariant &v)
{
    // COPY's mark for NULL. An empty string yields no characters at all, so the two remain
    // distinct in the table.
    if (v.isNull() || !v.isValid())
        return QByteArrayLiteral("\\N");
    QString text;
    // Dates are spelled out in a fixed year-month-day form, so the server doesn't depend on the
    // client's locale. Date-times are written to whole seconds.
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case QMetaType::QDate:
        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::Bool:
        text = v.toBool() ? QStringLiteral("t") : QStringLiteral("f");
        break;
    default:
        text = v.toString();
    }
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    // A bare tab would end the column and a bare newline the row, shifting the values after it.
    // Working byte by byte is sound because UTF-8 uses no byte below 0x80 inside a longer
    // character.
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Streams one COPY ... FROM STDIN row: head (the other columns' values, each followed by a tab),
// then size bytes of source as the last column's bytea.
void pgCopyIn(const QString &sql, const QByteArray &head, QIODevice &source, qint64 size, const Progress &progress,
              QSqlDatabase db)
{
    // The handle is fetched after beforeStatement(), so that it belongs to the connection as that
    // call leaves it.
    Db::beforeStatement(db);
    PGconn *c = driverHandle<PGconn *>(db, {"PGconn*", "pg_conn*"});
    // After PGRES_COPY_IN the server expects data and takes no other command until the COPY is
    // ended, which is why each way out below passes through finish().
    Result started(PQexec(c, sql.toUtf8().constData()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN)
        pgFailed(db, c, started.get(), sql);
    started.reset();

    auto put = [&](const QByteArray &bytes) {
        if (PQputCopyData(c, bytes.constData(), int(bytes.size())) != 1)
            pgFailed(db, c, nullptr, sql);
    };
    // A null error completes the COPY, while a text makes the server fail it. PQgetResult() has to
    // run until it returns null or the connection stays busy. Of the results, a failure replaces
    // an earlier one and a later success does not hide it.
    auto finish = [&](const char *error) {
        PQputCopyEnd(c, error);
        Result last;
        for (PGresult *r; (r = PQgetResult(c));)
            if (!last || PQresultStatus(r) != PGRES_COMMAND_OK)
                last.reset(r);
            else
                PQclear(r);
        return last;
    };
    try {
        // bytea in hexadecimal; the backslash itself is escaped for COPY's text format.
        put(head + QByteArrayLiteral("\\\\x"));
        QByteArray buffer(qsizetype(qMin(qMax(size, qint64(1)), Piece)), Qt::Uninitialized);
        qint64 done = 0;
        while (done < size) {
            const qint64 n = readPiece(source, buffer.data(), qMin(Piece, size - done));
            if (n == 0)
                throw std::runtime_error("the file became shorter while it was read");
            // Each byte becomes two digits, so 0x00 0xFF is sent as "00ff" and a piece can't end
            // in the middle of a byte. The digits need no escaping. fromRawData() borrows the
            // buffer, toHex() makes the new text.
            put(QByteArray::fromRawData(buffer.constData(), qsizetype(n)).toHex());
            done += n;
            if (progress)
                progress(done, size);
        }
        put(QByteArrayLiteral("\n"));
    } catch (...) {
        // Makes the server discard the row and frees the connection for the caller's rollback; the
        // first exception then goes on unchanged.
        finish("cancelled");
        throw;
    }
    // The server's verdict, such as a violated constraint, arrives here. This stands outside the
    // try block so that a failure does not end the COPY a second time.
    Result r = finish(nullptr);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        pgFailed(db, c, r.get(), sql);
}

void pgInsert(const QString &table, const SqlParams &fields, const QString &blobColumn, QIODevice &source, qint64 size,
              const Progress &progress, QSqlDatabase db)
{
    QString columns;
    QByteArray head;
    // COPY binds no parameters, so the values travel as escaped text. One loop builds both lists
    // to keep names and values in the same order: A = 5 and B = null give "A, B, " and the head 5,
    // tab, \N, tab.
    for (const auto &[column, value] : fields) {
        columns += column + QStringLiteral(", ");
        head += copyText(value) + '\t';
    }
    pgCopyIn(QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns + blobColumn + QStringLiteral(") FROM STDIN"),
             head, source, size, progress, db);
}

// The row is matched and locked first (its other fields set), the new bytes are copied into a
// session table and moved into the row in one statement.
bool pgReplace(const QString &table, const QString &keyColumn, const QVariant &key, const SqlParams &match,
               const SqlParams &fields, const QString &blobColumn, QIODevice &source, qint64 size,
               const Progress &progress, QSqlDatabase db)
{
    QString set, where;
    SqlParams params;
    replaceParts(keyColumn, key, match, fields, set, where, params);
    // Without fields the key is set to itself, so that the UPDATE still tests the match and locks
    // the row until the transaction ends.
    if (set.isEmpty())
        set = keyColumn + QStringLiteral(" = ") + keyColumn;
    if (Sql::execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set + QStringLiteral(" WHERE ") + where,
                     params, db)
        == 0)
        return false;
    // The table belongs to the session and can outlive a transaction, hence IF NOT EXISTS.
    Sql::execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tessaly_blob_piece (v bytea)"), {}, db);
    // Rows left from before would make the sub-select below return more than one value, which
    // PostgreSQL rejects.
    Sql::execute(QStringLiteral("DELETE FROM tessaly_blob_piece"), {}, db);
    pgCopyIn(QStringLiteral("COPY tessaly_blob_piece (v) FROM STDIN"), QByteArray(), source, size, progress, db);
    // The key is enough here: the first UPDATE tested match and its lock keeps other sessions from
    // changing the row meanwhile.
    Sql::execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + blobColumn
                     + QStringLiteral(" = (SELECT v FROM tessaly_blob_piece) WHERE ") + keyColumn + QStringLiteral(" = :key"),
                 {{QStringLiteral(":key"), key}}, db);
    Sql::execute(QStringLiteral("DELETE FROM tessaly_blob_piece"), {}, db);
    return true;
}

bool pgRead(const QString &table, const QString &blobColumn, const QString &keyColumn, const QVariant &key,
            const Sink &sink, const Progress &progress, QSqlDatabase db)
{
    Db::beforeStatement(db);
    PGconn *c = driverHandle<PGconn *>(db, {"PGconn*", "pg_conn*"});
    const QString sql = QStringLiteral("SELECT ") + blobColumn + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
                        + keyColumn + QStringLiteral(" = $1");
    const QByteArray keyText = key.toString().toUtf8();
    // values merely points into keyText, which has to live until the call returns. No type is
    // given, so the server takes it from the column: a key of 42 goes out as "42" and is read as
    // that column's type.
    const char *values[] = {keyText.constData()};
    // The final 1 asks for a binary result, so the value arrives as its plain bytes and not as
    // hexadecimal text of twice the length.
    Result r(PQexecParams(c, sql.toUtf8().constData(), 1, nullptr, values, nullptr, nullptr, 1));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        pgFailed(db, c, r.get(), sql);
    if (PQntuples(r.get()) == 0)
        return false;
    if (PQgetisnull(r.get(), 0, 0))
        return true;
    // data points into r, which holds the whole value in memory. The sink gets parts of it without
    // a copy, and they are valid until this function returns.
    const char *data = PQgetvalue(r.get(), 0, 0);
    const qint64 size = PQgetlength(r.get(), 0, 0);
    for (qint64 off = 0; off < size; off += Piece) {
        const qint64 n = qMin(Piece, size - off);
        sink(data + off, n);
        if (progress)
            progress(off + n, size);
    }
    return true;
}
}

void insertWithBlob(const QString &table, const SqlParams &fields, const QString &blobColumn, QIODevice &source,
                    qint64 size, const Progress &progress, QSqlDatabase db)
{
    // Identifiers can't be bound as parameters, so each name is checked before it becomes SQL
    // text. All checks come before the first write.
    Db::requireKnown(table, blobColumn, db);
    for (const auto &field : fields)
        Db::requireKnown(table, field.first, db);
    if (Db::isPostgres(db))
        pgInsert(table, fields, blobColumn, source, size, progress, db);
    else
        sqliteInsert(table, fields, blobColumn, source, size, progress, db);
}

bool replaceBlob(const QString &table, const QString &keyColumn, const QVariant &key, const SqlParams &match,
                 const SqlParams &fields, const QString &blobColumn, QIODevice &source, qint64 size,
                 const Progress &progress, QSqlDatabase db)
{
    Db::requireKnown(table, blobColumn, db);
    Db::requireKnown(table, keyColumn, db);
    // The match columns end up in the WHERE text and the fields in the SET text, so both lists are
    // checked like the key and the blob column.
    for (const auto &m : match)
        Db::requireKnown(table, m.first, db);
    for (const auto &field : fields)
        Db::requireKnown(table, field.first, db);
    return Db::isPostgres(db) ? pgReplace(table, keyColumn, key, match, fields, blobColumn, source, size, progress, db)
                              : sqliteReplace(table, keyColumn, key, match, fields, blobColumn, source, size, progress, db);
}

bool readBlob(const QString &table, const QString &blobColumn, const QString &keyColumn, const QVariant &key,
              const Sink &sink, const Progress &progress, QSqlDatabase db)
{
    Db::requireKnown(table, blobColumn, db);
    Db::requireKnown(table, keyColumn, db);
    return Db::isPostgres(db) ? pgRead(table, blobColumn, keyColumn, key, sink, progress, db)
                              : sqliteRead(table, blobColumn, keyColumn, key, sink, progress, db);
}

}
