/*
 * Removes group and other access from the settings file, the log folder and the files directly in
 * it. makePrivate handles one path and reports what happened as an Outcome; tightenAppFiles runs
 * it over those paths and turns the outcomes the user should know about into messages.
 */
#include "core/FileModes.h"
#include "core/AppDirs.h"
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileModes {

Outcome makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // lstat looks at the name itself, so a link is reported as Link and its target is left alone.
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? Outcome::Missing : Outcome::Failed;
    if (S_ISLNK(st.st_mode))
        return Outcome::Link;
    // Tested before ownership, so another user's file that is already closed to group and others
    // raises no message.
    if ((st.st_mode & 077) == 0)
        return Outcome::Private;
    if (st.st_uid != ::geteuid())
        return Outcome::OtherOwner;
    // Through a descriptor, so that a link put in its place meanwhile is not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Failed;
    struct stat now {};
    // The inode and device must match those examined above, otherwise the name now leads to
    // another file and nothing is changed. The mask keeps the owner's own bits: 0644 becomes 0600,
    // 0755 becomes 0700.
    const bool ok = ::fstat(fd, &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev
                    && ::fchmod(fd, now.st_mode & 0700) == 0;
    ::close(fd);
    return ok ? Outcome::Tightened : Outcome::Failed;
}

QStringList tightenAppFiles()
{
    QStringList notes;
    // Missing paths and links pass silently, as do paths that are private or were just tightened.
    auto note = [&notes](Outcome outcome, const QString &path) {
        if (outcome == Outcome::OtherOwner)
            notes << QStringLiteral("属于其他用户，未收紧其权限：") + QDir::toNativeSeparators(path);
        else if (outcome == Outcome::Failed)
            notes << QStringLiteral("无法收紧权限：") + QDir::toNativeSeparators(path);
    };
    const QString ini = AppDirs::file(QStringLiteral("ConfigParam.ini"));
    note(makePrivate(ini), ini);
    const QString log = AppDirs::file(QStringLiteral("log"));
    note(makePrivate(log), log);

    // Every day has its file: the ones left open are told in one line, not one each.
    int left = 0;
    QString first;
    // A missing log folder gives an empty list. Subfolders are not entered.
    const QFileInfoList files = QDir(log).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : files) {
        const Outcome o = makePrivate(fi.filePath());
        if (o == Outcome::OtherOwner || o == Outcome::Failed) {
            // The list is sorted by name, so the file quoted is the first by name that stayed
            // open.
            if (left++ == 0)
                first = fi.filePath();
        }
    }
    if (left == 1)
        notes << QStringLiteral("未能收紧日志文件的权限（属于其他用户或无法更改）：") + QDir::toNativeSeparators(first);
    else if (left > 1)
        notes << QStringLiteral("未能收紧%1个日志文件的权限（属于其他用户或无法更改），其一：").arg(left)
                     + QDir::toNativeSeparators(first);
    return notes;
}

}
