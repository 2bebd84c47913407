/*
 * Turns a foreign file name into a bare one, finds a free path for it, and writes or creates files
 * that only their owner can read. uniquePath() cleans the name itself through safeName(), while
 * writeNoExec() and createNewIn() take the path or name as given, so the cleaning has to come
 * first. They share no state.
 */
#include "platform/SafeFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool occupied(const QString &path)
{
    // exists() follows a link and is false for a dangling one, hence the second test.
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}
}

QString SafeFile::safeName(const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control)   // C0, DEL and C1
            clean.append(c);
    }
    const qsizetype cut = qMax(clean.lastIndexOf(QLatin1Char('/')), clean.lastIndexOf(QLatin1Char('\\')));
    clean = clean.mid(cut + 1).trimmed();
    bool onlyDots = true;
    for (const QChar c : std::as_const(clean))
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots)   // also the empty name
        return QStringLiteral("file");
    return clean;
}

QString SafeFile::uniquePath(const QString &dir, const QString &name)
{
    const QString bare = SafeFile::safeName(name);
    const QDir folder(dir);
    QString path = folder.filePath(bare);
    if (!occupied(path))
        return path;
    // "archive.tar.gz" -> "archive.tar (2).gz"; ".profile" has no extension.
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? bare.left(dot) : bare;
    const QString ext = dot > 0 ? bare.mid(dot) : QString();
    for (int n = 2; n < 100000; ++n) {
        path = folder.filePath(stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext);
        if (!occupied(path))
            return path;
    }
    return {};
}

bool SafeFile::writeNoExec(const QString &path, const QByteArray &data)
{
    // QSaveFile writes through a link to its target; replace the link instead.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The mode is set before the first byte is written, so the data is never readable by others.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

int SafeFile::createNewIn(const QString &dir, const QString &name)
{
    // cleanPath drops a trailing slash; with one, a link would be followed despite O_NOFOLLOW.
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(dir));
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return -1;
    const int fd = ::openat(dirFd, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int saved = errno;
    ::close(dirFd);
    // close() may overwrite errno, and the caller needs the one from openat().
    errno = saved;
    return fd;
}
