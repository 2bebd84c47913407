#pragma once
#include "data/BlobIo.h"
#include "data/Db.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

// A table of files stored as blobs, described: a key numbered highest plus one, the owner's key,
// an optional kind column, the name, the lower-case extension with its dot, the content, the
// entering account and the time added. Names are the program's constants, never user text; the
// lengths text is cut to come from the schema.
struct FileTable {
    QString table;
    QString key = QStringLiteral("FileID");
    QString owner = QStringLiteral("CatalogID");
    QString kind;              // a column saying what owns the row (FileType); empty: none
    QVariant kindValue;        // its value for these files (rows are listed by it); null: the owner's key
    QString name = QStringLiteral("FileName");
    QString ext = QStringLiteral("FileExt");
    QString content = QStringLiteral("FileContent");
    QString account = QStringLiteral("Operator");
    QString added = QStringLiteral("AddTime");   // empty: files stored without their time
    bool nameWithExtension = true;   // the name holds "name.ext"; else the file is written as name + ext
};

// Storing, listing, writing out and deleting the files of any FileTable without a window: the
// file pages run these on a worker, and so can check-out, write-back and export. Progress is
// told the bytes moved and the total and may throw SilentAbort to stop; a stop or failure leaves
// nothing behind.
namespace FileStore {

using Progress = BlobIo::Progress;

// The extension of a file name as stored: lower case, with its dot ("" when none).
QString extension(const QString &fileName);

struct Entry {
    int id = 0;
    QString name;
    QString ext;
    QDateTime added;
};
// The text as a store keeps it in the column: cut to the column's length.
QString storedText(const FileTable &table, const QString &column, const QString &text);

// The owner's files in the order the database returns them. Throws DbError.
QVector<Entry> list(const FileTable &table, const QVariant &owner, QSqlDatabase db = Db::main());

// Stores the file at path under name (trimmed) for the owner with the next key, the logged-in
// account and now, in pieces. Returns the new key; throws DbError or std::runtime_error (nothing
// stored).
int store(const FileTable &table, const QVariant &owner, const QString &path, const QString &name,
          const Progress &progress = {}, QSqlDatabase db = Db::main());

// Writes the stored file into dir under a bare safe form of its stored name (no folders, no "..",
// no control characters, short enough for any file system), with a counter when the name is
// taken, never over an existing file nor through a link, mode 0600. Returns the path, empty when
// no row has the key. Throws std::runtime_error naming the file and the write error.
QString writeToFolder(const FileTable &table, int fileId, const QString &dir, const Progress &progress = {},
                      QSqlDatabase db = Db::main());

// The bare safe form of a stored name that writeToFolder uses (no folders, no "..", no control
// characters, at most 200 bytes, its extension kept).
QString safeFileName(const QString &storedName);
// Writes the stored file into dir as exactly `bareName` (a safeFileName), replacing a file or link
// of that name: the bytes go to a new temporary file in dir first, which is then renamed over the
// name, so a link there is replaced, never written through, and a failure leaves what was there.
// False when no row has the key. Throws std::runtime_error naming the file and the write error.
bool writeReplacing(const FileTable &table, int fileId, const QString &dir, const QString &bareName,
                    const Progress &progress = {}, QSqlDatabase db = Db::main());

// temp/ of the base folder, created when missing. Throws std::runtime_error with the message for
// the user when it cannot be made or is a symbolic link (nothing is written through one).
QString tempFolder();
// temp/view/: the files opened for viewing only. The folders a check-out writes its copies to
// lie beside it in temp/, so emptying one never takes the other's files. Created when missing;
// throws as tempFolder() does, also when view/ is a link.
QString viewFolder();
// Empties temp/view/ (what cannot be deleted is logged and left), then writeToFolder() into it.
QString writeToTemp(const FileTable &table, int fileId, const Progress &progress = {}, QSqlDatabase db = Db::main());
// Empties temp/ but for view/: the copies of earlier check-outs go, the files opened for viewing
// stay. Links are removed as links; what cannot be deleted is logged and left. Returns temp/;
// throws as tempFolder() does.
QString clearCheckOutCopies();

// Deletes one file; false when no row had the key.
bool remove(const FileTable &table, int fileId, QSqlDatabase db = Db::main());
// Deletes every file of the owner (of the table's kind), for the caller's transaction; returns
// the rows deleted.
int removeOwned(const FileTable &table, const QVariant &owner, QSqlDatabase db = Db::main());

}
