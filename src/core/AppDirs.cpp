/*
 * Decides once where the program keeps its files and builds paths below that folder. The chosen
 * folder and the message about it live in two function-local statics, shared by all callers
 * without locking. Unless setBase or choose ran earlier, the first call that needs the folder
 * makes the choice, and later calls reuse it.
 */
#include "core/AppDirs.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &override_()
{
    static QString s;
    return s;
}

QString &notice_()
{
    static QString s;
    return s;
}
}

namespace AppDirs {

QString base()
{
    // An empty stored folder means no choice has been made yet. The application object must exist
    // by then, because applicationDirPath depends on it.
    if (!override_().isEmpty())
        return override_();
    const QString exe = QCoreApplication::applicationDirPath();
    choose(exe, !exe.isEmpty() && QFileInfo(exe).isWritable(),
           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tessaly"));
    return override_();
}

void setBase(const QString &folder)
{
    // Stored as an absolute path, so a later change of the working directory does not move the
    // base.
    override_() = QDir::cleanPath(QDir(folder).absolutePath());
    notice_().clear();
}

QString choose(const QString &programFolder, bool writable, const QString &fallback)
{
    const QDir program(programFolder);
    // An empty name would make QDir mean the working directory, whose own Data folder could then
    // be taken for the register; hence the check for empty comes first.
    const bool holdsRegister = !programFolder.isEmpty()
                               && (QFileInfo::exists(program.filePath(QStringLiteral("ConfigParam.ini")))
                                   || QFileInfo(program.filePath(QStringLiteral("Data"))).isDir());
    if (!programFolder.isEmpty() && (writable || holdsRegister)) {
        // Must precede setting the notice, since setBase clears it.
        setBase(programFolder);
        // Starting elsewhere would show an empty register in place of the one kept here.
        if (!writable)
            notice_() = QStringLiteral("程序所在的文件夹“%1”不能写入，但其中有设置文件ConfigParam.ini或数据文件夹Data，"
                                       "因此仍使用这个文件夹。日志、临时文件和导出文件可能无法写入其中。")
                            .arg(QDir::toNativeSeparators(override_()));
    } else {
        QDir().mkpath(fallback);
        setBase(fallback);
    }
    return notice_();
}

QString notice()
{
    // Forces the choice, so the message is there even when nothing has asked for the folder yet.
    base();
    return notice_();
}

QString file(const QString &name)
{
    return base() + QLatin1Char('/') + name;
}

QString sub(const QString &name)
{
    const QString path = base() + QLatin1Char('/') + name;
    if (!QDir().mkpath(path))
        return {};
    return path + QLatin1Char('/');
}

QString privateSub(const QString &name)
{
    const QString path = base() + QLatin1Char('/') + name;
    if (!QFileInfo(path).isDir()) {
        // Made with its mode at once: there is no moment in which others may look in.
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // mkdir makes a single level, so the base has to exist first. A folder that is already
        // there keeps the mode it has.
        QDir().mkpath(base());
        if (!QDir().mkdir(path, owner) && !QFileInfo(path).isDir())   // another process may have made it
            return {};
    }
    return path + QLatin1Char('/');
}

}
