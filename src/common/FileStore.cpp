/*
 * Keeps files as blobs in the database tables that a FileTable describes, and moves them between
 * those tables and the disk. The statements built here take their table and column names through
 * checked(), while values travel as bound parameters. store() streams a disk file into a new row;
 * writeToFolder() and writeReplacing() stream a row into a newly created file, which a scope guard
 * deletes unless the last step dismisses it. The temp functions share one folder whose view/ part
 * is emptied separately from the rest. Failures found here leave as exceptions carrying a message
 * for the user.
 */
#include "common/FileStore.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/AppDirs.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"
#include "platform/SafeFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {
// Room for " (12345)" within the 255 bytes a Linux file name may have.
constexpr int MaxNameBytes = 200;
const QString ViewSubfolder = QStringLiteral("view");

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// The names of a description go into statements: plain identifiers only.
const QString &checked(const QString &name)
{
    // The first character is required, so an empty name is refused too. Callers therefore test the
    // optional columns, kind and added, for emptiness before they pass them here.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument("FileStore: bad name in a file table");
    return name;
}

// The most characters the schema gives the column; 0 when it sets none.
int lengthOf(const QString &table, const QString &column)
{
    // Table and column are compared without regard to case, and the first match wins. A column the
    // schema does not list gives 0 as well, and cut() then leaves the text whole.
    for (const Schema::Column &c : Schema::columns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.length;
    return 0;
}

QString cut(const FileTable &t, const QString &column, const QString &text)
{
    const int n = lengthOf(t.table, column);
    return n > 0 ? cutToLength(text, n) : text;
}

// The owner's rows (of the table's kind): the condition and its values.
QString ownerCondition(const FileTable &t, const QVariant &owner, SqlParams &params)
{
    QString where = checked(t.owner) + QStringLiteral(" = :Owner");
    params.push_back({QStringLiteral(":Owner"), owner});
    // With a kind column but a null kindValue the rows are chosen by owner alone; store() writes
    // the owner's key into the kind column in that case.
    if (!t.kind.isEmpty() && !t.kindValue.isNull()) {
        where += QStringLiteral(" AND ") + checked(t.kind) + QStringLiteral(" = :Kind");
        params.push_back({QStringLiteral(":Kind"), t.kindValue});
    }
    return where;
}

// A bare name short enough for any file system, keeping its extension.
QString fitName(const QString &bare)
{
    // The length is counted in UTF-8 bytes, not characters: 100 Chinese characters take 300 bytes
    // and are shortened.
    if (bare.toUtf8().size() <= MaxNameBytes)
        return bare;
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    QString ext = dot > 0 ? bare.mid(dot) : QString();
    // An extension over 100 bytes is treated as part of the stem, so that it can be cut as well.
    if (ext.toUtf8().size() > MaxNameBytes / 2)
        ext.clear();
    QString stem = dot > 0 && !ext.isEmpty() ? bare.left(dot) : bare;
    // Cuts whole characters from the end of the stem. For 70 Chinese characters and ".pdf" the
    // size is 210 + 4 = 214 bytes; at 65 characters it is 195 + 4 = 199 and the loop ends. A
    // surrogate pair loses both halves, since half a pair is no valid text.
    while (!stem.isEmpty() && (stem + ext).toUtf8().size() > MaxNameBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem.isEmpty() ? QStringLiteral("file") + ext : stem + ext;
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A new file in dir for the stored name: another opened file or a link holding the name gets a
// counter, never an overwrite. Returns its path; *fd is open for writing.
QString createTarget(const QString &dir, const QString &storedName, int *fd)
{
    const QString bare = fitName(SafeFile::safeName(storedName));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name found free here can be taken before createNewIn() runs. In that case the loop
        // asks for another one, up to 100 times.
        const QString target = SafeFile::uniquePath(dir, bare);
        if (target.isEmpty())
            break;
        *fd = SafeFile::createNewIn(dir, QFileInfo(target).fileName());
        if (*fd >= 0)
            return target;
        // Saved at once, because building the message may change errno.
        const int err = errno;
        if (err != EEXIST)   // EEXIST: another running copy took the name meanwhile
            fail(QStringLiteral("无法写入文件：%1（%2）").arg(target, errnoText(err)));
    }
    fail(QStringLiteral("无法在文件夹中建立文件：%1").arg(dir));
}

// Writes all of data to fd; false with errno set.
bool writeAll(int fd, const char *data, qint64 size)
{
    // write() may take fewer bytes than offered. If it takes 4 of 10, the next round offers the
    // remaining 6 from offset 4. An empty piece succeeds without a call.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return sets no errno, so one is supplied for the caller's message.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}
}

namespace FileStore {

QString extension(const QString &fileName)
{
    // The folders go first, so a dot in a folder name is not mistaken for an extension:
    // "/a.b/readme" gives "". "Plan.DWG" gives ".dwg" and "a.tar.gz" gives ".gz".
    const QString bare = QFileInfo(fileName).fileName();
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? bare.mid(dot).toLower() : QString();
}

QString storedText(const FileTable &t, const QString &column, const QString &text)
{
    return cut(t, column, text);
}

QVector<Entry> list(const FileTable &t, const QVariant &owner, QSqlDatabase db)
{
    SqlParams p;
    // Must run before the query, because it also fills p with the values the query binds.
    const QString where = ownerCondition(t, owner, p);
    Sql q(db);
    q.setForwardOnly(true);
    // A table without a time column selects NULL in its place, so the fourth value exists for
    // every table and the indexes below hold.
    q.exec(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6")
               .arg(checked(t.key), checked(t.name), checked(t.ext),
                    t.added.isEmpty() ? QStringLiteral("NULL") : checked(t.added), checked(t.table), where),
           p);
    QVector<Entry> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), sqlDateTime(q.value(3))});
    return out;
}

int store(const FileTable &t, const QVariant &owner, const QString &path, const QString &fileName,
          const Progress &progress, QSqlDatabase db)
{
    // Name, extension, account and time are fixed before the insert, so a retry with another key
    // stores the same values. The extension comes from the path, since name may lack one.
    const QString name = cut(t, t.name, fileName.trimmed());
    const QString ext = cut(t, t.ext, extension(path));
    const QString account = cut(t, t.account, CurrentZhangHao());
    const QDateTime now = QDateTime::currentDateTime();
    return KeyNumbering::insertWithNextId(
        checked(t.key), checked(t.table),
        [&](int fileId) {
            // Opened per attempt: a retry with a fresh key reads the file from its start.
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                fail(QStringLiteral("无法读取文件：%1（%2）").arg(path, f.errorString()));
            const qint64 size = f.size();
            SqlParams values = {{t.key, fileId}, {checked(t.owner), owner}};
            if (!t.kind.isEmpty())
                values.push_back({checked(t.kind), t.kindValue.isNull() ? owner : t.kindValue});
            values.push_back({checked(t.name), name});
            values.push_back({checked(t.ext), ext});
            values.push_back({checked(t.account), account});
            if (!t.added.isEmpty())
                values.push_back({checked(t.added), now});
            BlobIo::insertWithBlob(t.table, values, checked(t.content), f, size, progress, db);
            if (progress)
                progress(size, size);   // a stop asked for while the row was written rolls it back
        },
        QString(), QVariant(), db);
}

QString writeToFolder(const FileTable &t, int fileId, const QString &dir, const Progress &progress, QSqlDatabase db)
{
    QString name;
    {
        // The block ends this query before readBlob() works on the same connection. When no row is
        // found, the function leaves before a file has been created.
        Sql q(db);
        q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :Key")
                   .arg(checked(t.name), checked(t.ext), checked(t.table), checked(t.key)),
               {{QStringLiteral(":Key"), fileId}});
        if (!q.next())
            return {};
        name = q.value(0).toString();
        if (!t.nameWithExtension)
            name += q.value(1).toString();
    }
    int fd = -1;
    const QString target = createTarget(dir, name, &fd);
    auto removeOnFailure = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
        QFile::remove(target);
    });
    auto writeFailed = [&](int err) { fail(QStringLiteral("无法写入文件：%1（%2）").arg(target, errnoText(err))); };
    const bool found = BlobIo::readBlob(
        t.table, checked(t.content), t.key, fileId,
        [&](const char *data, qint64 size) {
            if (!writeAll(fd, data, size))
                writeFailed(errno);
        },
        progress, db);
    if (!found)
        return {};   // deleted meanwhile: the empty file goes
    // Closed by hand because close() can report a write error that write() did not. The descriptor
    // is set to -1 before the check, so the guard will not close a number that another thread may
    // have been given since.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        writeFailed(errno);
    removeOnFailure.dismiss();
    return target;
}

QString safeFileName(const QString &storedName)
{
    return fitName(SafeFile::safeName(storedName));
}

bool writeReplacing(const FileTable &t, int fileId, const QString &dir, const QString &bareName, const Progress &progress,
                    QSqlDatabase db)
{
    const QString target = QDir(dir).filePath(bareName);
    int fd = -1;
    QString part;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // In process 4321 the first try is ".4321.0.part"; if that exists, ".4321.1.part" follows.
        // The file lies in the target's own folder so that rename() stays within one file system
        // and can replace the name in one step.
        part = QStringLiteral(".%1.%2.part").arg(::getpid()).arg(attempt);
        fd = SafeFile::createNewIn(dir, part);
        if (fd < 0 && errno != EEXIST)
            fail(QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(target), errnoText(errno)));
    }
    if (fd < 0)
        fail(QStringLiteral("无法在文件夹中建立文件：%1").arg(QDir::toNativeSeparators(dir)));
    const QString partPath = QDir(dir).filePath(part);
    auto removeOnFailure = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
        QFile::remove(partPath);
    });
    auto writeFailed = [&](int err) {
        fail(QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(target), errnoText(err)));
    };
    const bool found = BlobIo::readBlob(
        t.table, checked(t.content), checked(t.key), fileId,
        [&](const char *data, qint64 size) {
            if (!writeAll(fd, data, size))
                writeFailed(errno);
        },
        progress, db);
    if (!found)
        return false;
    // Closed before the rename, so a late write error still leaves the earlier file under the
    // target name.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        writeFailed(errno);
    // rename() replaces the name itself: a link of that name goes, its target stays untouched.
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) != 0)
        writeFailed(errno);
    removeOnFailure.dismiss();
    return true;
}

QString tempFolder()
{
    const QString path = AppDirs::file(QStringLiteral("temp"));
    // Written files could land anywhere the link points.
    if (QFileInfo(path).isSymLink())
        fail(QStringLiteral("临时文件夹是一个符号链接，不能在其中写入文件：%1").arg(QDir::toNativeSeparators(path)));
    const QString dir = AppDirs::sub(QStringLiteral("temp"));
    if (dir.isEmpty())
        fail(QStringLiteral("建立文件夹失败！"));
    return dir;
}

QString viewFolder()
{
    const QString temp = tempFolder();
    // No separator is added here, so this relies on tempFolder() returning a path that ends in a
    // slash.
    const QString path = temp + ViewSubfolder;
    if (QFileInfo(path).isSymLink())
        fail(QStringLiteral("临时文件夹是一个符号链接，不能在其中写入文件：%1").arg(QDir::toNativeSeparators(path)));
    if (!QDir().mkpath(path))
        fail(QStringLiteral("建立文件夹失败！"));
    return path + QLatin1Char('/');
}

QString writeToTemp(const FileTable &t, int fileId, const Progress &progress, QSqlDatabase db)
{
    const QString dir = viewFolder();
    // What could not be deleted may still hold the wanted name; createTarget() then picks one with
    // a counter.
    ClearFolderTree(dir);
    return writeToFolder(t, fileId, dir, progress, db);
}

QString clearCheckOutCopies()
{
    const QString temp = tempFolder();
    const QDir dir(temp);
    // Hidden and System bring in dot files and broken links, which a plain listing leaves out.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &fi : entries) {
        const QString path = dir.filePath(fi.fileName());
        if (fi.fileName() == ViewSubfolder && fi.isDir() && !fi.isSymLink())
            continue;
        // isDir() follows links. Without the second test a link to a folder would have the
        // contents of its target deleted.
        if (fi.isDir() && !fi.isSymLink()) {
            // A read-only folder would keep its entries.
            QFile::setPermissions(path, fi.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
            ClearFolderTree(path);
            // rmdir() removes empty folders only, so it fails and is logged when an entry could
            // not be deleted.
            if (!QDir().rmdir(path))
                WriteDailyLogQuietly(QStringLiteral("Delete Directory:") + path + QStringLiteral(" Error!"));
        } else if (!QFile::remove(path)) {   // a file, or a link removed as the link
            WriteDailyLogQuietly(QStringLiteral("Delete file:") + path + QStringLiteral(" Error!"));
        }
    }
    return temp;
}

bool remove(const FileTable &t, int fileId, QSqlDatabase db)
{
    return Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :Key").arg(checked(t.table), checked(t.key)),
                        {{QStringLiteral(":Key"), fileId}}, db)
           > 0;
}

int removeOwned(const FileTable &t, const QVariant &owner, QSqlDatabase db)
{
    SqlParams p;
    // The same condition as in list(), so the rows deleted are the ones list() would return for
    // this owner.
    const QString where = ownerCondition(t, owner, p);
    return Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(checked(t.table), where), p, db);
}

}
