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
}

namespace AppDirs {

QString base()
{
    if (!override_().isEmpty())
        return override_();
    static const QString chosen = [] {
        const QString exe = QCoreApplication::applicationDirPath();
        if (!exe.isEmpty() && QFileInfo(exe).isWritable())
            return QDir::cleanPath(exe);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/tessaly");
        QDir().mkpath(data);
        return QDir::cleanPath(data);
    }();
    return chosen;
}

void setBase(const QString &folder)
{
    override_() = QDir::cleanPath(QDir(folder).absolutePath());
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

}
