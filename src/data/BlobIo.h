#pragma once
#include "data/Db.h"
#include "data/Sql.h"
#include <QIODevice>
#include <functional>

// Large blob columns moved in pieces, so a file of hundreds of megabytes costs the client about
// its size at most, not several copies of it as text: SQLite through incremental blob I/O,
// PostgreSQL through COPY on the way in and a binary result on the way out.
namespace BlobIo {

// Told the bytes moved so far and the total; may throw (SilentAbort) to stop.
using Progress = std::function<void(qint64 done, qint64 total)>;
// Takes the next piece of a blob being read; may throw to stop.
using Sink = std::function<void(const char *data, qint64 size)>;

// Inserts one row of table: the given fields plus blobColumn filled with size bytes read from
// source. Names are checked against the schema. Throws DbError, std::runtime_error on a read
// failure, or what progress throws; run it inside a transaction so a stop leaves no row.
void insertWithBlob(const QString &table, const SqlParams &fields, const QString &blobColumn, QIODevice &source,
                    qint64 size, const Progress &progress, QSqlDatabase db);

// Replaces the blob of the one row where keyColumn = key and every column of match holds its
// value (a null value: IS NULL) with size bytes read from source, and sets fields in the same
// row. False when no row matched: nothing changed. Names are checked against the schema. Throws
// as insertWithBlob(); run it inside a transaction so a stop or failure keeps the old bytes.
bool replaceBlob(const QString &table, const QString &keyColumn, const QVariant &key, const SqlParams &match,
                 const SqlParams &fields, const QString &blobColumn, QIODevice &source, qint64 size,
                 const Progress &progress, QSqlDatabase db);

// Hands the blob of the row where keyColumn = key to sink, piece by piece. False when no row has
// the key (a NULL blob is an empty one).
bool readBlob(const QString &table, const QString &blobColumn, const QString &keyColumn, const QVariant &key,
              const Sink &sink, const Progress &progress, QSqlDatabase db);

}
