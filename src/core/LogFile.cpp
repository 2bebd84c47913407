/*
 * Adds time-stamped entries to text files, with appendToday choosing the current day's file in the
 * log folder.
 */
#include "core/LogFile.h"
#include "core/AppDirs.h"
#include "core/Gbk.h"
#include <QDate>
#include <QDateTime>
#include <QFile>

namespace LogFile {

QString folder() { return AppDirs::privateSub(QStringLiteral("log")); }

QString dailyStem()
{
    return QStringLiteral("TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

bool append(const QString &path, const QString &message)
{
    // One entry per line, whatever the message holds.
    QString text = message;
    // The pair goes first, so "a\r\nb" gets one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = toGbk(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  + QLatin1Char('\t') + text + QLatin1Char('\n'));
    QFile f(path);
    // The mode applies only when the file is made; an existing file keeps its own.
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    && f.write(line) == line.size() && f.flush();
    // Closing can fail too, so the error state is read only afterwards.
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

bool appendToday(const QString &message)
{
    // Without this test an empty folder would leave a bare file name, and the entry would land in
    // the current directory.
    const QString dir = folder();
    return !dir.isEmpty() && append(dir + dailyStem() + QStringLiteral(".txt"), message);
}

}
