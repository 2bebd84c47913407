#pragma once
#include "common/FileStore.h"
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

// Check-out and write-back of stored files without a window. A file is checked out by an account
// when the table's mark columns hold the account and the copy's last-write time (whole seconds);
// both empty: released. The marks are no lock: opening a file moves its mark to the opener.
//
// One CheckOutStore belongs to one window and remembers, per key, the copy it wrote and the time
// it last stored. It writes back only those copies, only while the row still carries the mark it
// left (a row marked since by another computer or window is never written from here), and only
// when the copy on disk is newer. The static steps run on any connection, so a worker can do the
// transfers; the remembered copies are kept by the window's thread.
// The mark columns of a file table.
struct CheckOutMarks {
    QString account = QStringLiteral("ModifyPeople");
    QString time = QStringLiteral("ModifyDate");
};

class CheckOutStore {
public:
    using Marks = CheckOutMarks;

    // A copy written for one row.
    struct Copy {
        int fileId = 0;
        QString path;        // where it was written; the write-back looks only here
        QDateTime marked;    // the time in the row's mark as last stored (whole seconds)
        qint64 copyTimeNs = 0;   // the copy's last-write time when last written or read, in full
        qint64 size = 0;
    };

    explicit CheckOutStore(FileTable table, Marks marks = {});
    const FileTable &table() const { return m_table; }
    const Marks &marks() const { return m_marks; }

    // Clears the marks of every row the account has checked out (of any owner, from any
    // computer). Returns the rows released. Throws DbError.
    static int releaseAll(const FileTable &table, const Marks &marks, const QString &account, QSqlDatabase db);

    // A folder inside dir that did not exist before and that no earlier opening of this process
    // used, mode 0700. Throws std::runtime_error with the message for the user.
    static QString freshFolder(const QString &dir);

    // Writes the stored file into folder under its safe name and marks the row as checked out by
    // the account at the copy's time. fileId 0 in the result: no row has the key. Throws
    // std::runtime_error or DbError (no copy left, nothing marked).
    static Copy checkOut(const FileTable &table, const Marks &marks, int fileId, const QString &folder,
                         const QString &account, const FileStore::Progress &progress, QSqlDatabase db);

    enum class Outcome { Stored, NotNewer, Unmarked };
    // Writes the copy back when it is a regular file (not through a link) newer than when last
    // stored, and the row still carries the mark this store left: the content and the new time
    // together in one transaction, or neither. copy is updated when stored. A copy that cannot be
    // read throws std::runtime_error and stores nothing; a database failure throws DbError.
    static Outcome writeBack(const FileTable &table, const Marks &marks, Copy &copy, const QString &account,
                             const FileStore::Progress &progress, QSqlDatabase db);

    // The copy's last-write time in nanoseconds and its size, when it is a regular file; false
    // for a folder, a link or nothing.
    static bool copyTime(const QString &path, qint64 *ns, qint64 *size = nullptr);

    // ---- the copies this window wrote
    void remember(const Copy &copy) { m_copies.insert(copy.fileId, copy); }
    void forget(int fileId) { m_copies.remove(fileId); }
    void forgetAll() { m_copies.clear(); }
    bool isEmpty() const { return m_copies.isEmpty(); }
    QVector<Copy> copies() const;
    const Copy *copy(int fileId) const;

    // Reads the marks (never the content) of the remembered rows: a row gone, released or marked
    // since by anyone else is forgotten. Returns the copies newer on disk than when last stored.
    // Throws DbError.
    QVector<Copy> due(const QString &account, QSqlDatabase db = Db::main());

private:
    FileTable m_table;
    Marks m_marks;
    QHash<int, Copy> m_copies;
};
