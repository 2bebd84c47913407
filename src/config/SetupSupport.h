#pragma once
#include "common/Sys_Functions.h"
#include "data/DbError.h"
#include <QApplication>
#include <QString>

// What the set-up windows share: the hourglass while they wait on a server, and the daily log.
namespace SetupSupport {
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A log that cannot be written has said so in its own box; the step goes on to its message.
inline void log(const QString &line)
{
    try {
        WriteDailyLog(line);
    } catch (const SilentAbort &) {
    }
}
}
