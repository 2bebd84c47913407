#include "equipment/AttachmentStore.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "platform/SafeFile.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <stdexcept>

namespace {
// Room for " (12345)" within the 255 bytes a Linux file name may have.
constexpr int MaxNameBytes = 200;

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// A bare name short enough for any file system, keeping its extension.
QString fitName(const QString &bare)
{
    if (bare.toUtf8().size() <= MaxNameBytes)
        return bare;
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    QString ext = dot > 0 ? bare.mid(dot) : QString();
    if (ext.toUtf8().size() > MaxNameBytes / 2)
        ext.clear();
    QString stem = dot > 0 && !ext.isEmpty() ? bare.left(dot) : bare;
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
        const QString target = SafeFile::uniquePath(dir, bare);
        if (target.isEmpty())
            break;
        *fd = SafeFile::createNewIn(dir, QFileInfo(target).fileName());
        if (*fd >= 0)
            return target;
        const int err = errno;
        if (err != EEXIST)   // EEXIST: another running copy took the name meanwhile
            fail(QStringLiteral("无法写入文件：%1（%2）").arg(target, errnoText(err)));
    }
    fail(QStringLiteral("无法在文件夹中建立文件：%1").arg(dir));
}

// Writes all of data to fd; false with errno set.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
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

QString AttachmentStore::extension(const QString &fileName)
{
    const QString bare = QFileInfo(fileName).fileName();
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? bare.mid(dot).toLower() : QString();
}

int AttachmentStore::deleteCalibrationFiles(int calibrationKey, QSqlDatabase db)
{
    return Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE CatalogID = :CatalogID AND FileType = 1"),
                        {{QStringLiteral(":CatalogID"), calibrationKey}}, db);
}

int AttachmentStore::deleteInstrumentFiles(int instrumentKey, QSqlDatabase db)
{
    int n = Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE CatalogID = :CatalogID AND FileType = 2"),
                         {{QStringLiteral(":CatalogID"), instrumentKey}}, db);
    n += Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileType = 1 AND CatalogID IN "
                                     "(SELECT BianHao FROM C_JianDingRiQi WHERE SBBH = :SBBH)"),
                      {{QStringLiteral(":SBBH"), instrumentKey}}, db);
    return n;
}

namespace AttachmentStore {

int store(int catalogId, int fileType, const QString &path, const QString &fileName, const Progress &progress,
          QSqlDatabase db)
{
    const QString name = cutToLength(fileName.trimmed(), 255);
    const QString ext = cutToLength(AttachmentStore::extension(path), 50);
    const QString account = cutToLength(CurrentZhangHao(), 50);
    const QDateTime now = QDateTime::currentDateTime();
    return KeyNumbering::insertWithNextId(
        QStringLiteral("FileID"), QStringLiteral("JianDingRiQi_File"),
        [&](int fileId) {
            // Opened per attempt: a retry with a fresh key reads the file from its start.
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                fail(QStringLiteral("无法读取文件：%1（%2）").arg(path, f.errorString()));
            const qint64 size = f.size();
            BlobIo::insertWithBlob(QStringLiteral("JianDingRiQi_File"),
                                   {{QStringLiteral("FileID"), fileId},
                                    {QStringLiteral("CatalogID"), catalogId},
                                    {QStringLiteral("FileType"), fileType},
                                    {QStringLiteral("FileName"), name},
                                    {QStringLiteral("FileExt"), ext},
                                    {QStringLiteral("Operator"), account},
                                    {QStringLiteral("AddTime"), now}},
                                   QStringLiteral("FileContent"), f, size, progress, db);
            if (progress)
                progress(size, size);   // a stop asked for while the row was written rolls it back
        },
        QString(), QVariant(), db);
}

QString writeToFolder(int fileId, const QString &dir, const Progress &progress, QSqlDatabase db)
{
    QString name;
    {
        Sql q(db);
        q.exec(QStringLiteral("SELECT FileName FROM JianDingRiQi_File WHERE FileID = :FileID"),
               {{QStringLiteral(":FileID"), fileId}});
        if (!q.next())
            return {};
        name = q.value(0).toString();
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
        QStringLiteral("JianDingRiQi_File"), QStringLiteral("FileContent"), QStringLiteral("FileID"), fileId,
        [&](const char *data, qint64 size) {
            if (!writeAll(fd, data, size))
                writeFailed(errno);
        },
        progress, db);
    if (!found)
        return {};   // deleted meanwhile: the empty file goes
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        writeFailed(errno);
    removeOnFailure.dismiss();
    return target;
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

QString writeToTemp(int fileId, const Progress &progress, QSqlDatabase db)
{
    const QString dir = tempFolder();
    ClearFolderTree(dir);
    return writeToFolder(fileId, dir, progress, db);
}

bool remove(int fileId, QSqlDatabase db)
{
    return Sql::execute(QStringLiteral("DELETE FROM JianDingRiQi_File WHERE FileID = :FileID"),
                        {{QStringLiteral(":FileID"), fileId}}, db)
           > 0;
}

}
