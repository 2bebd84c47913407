#pragma once
#include <QString>

// SQLite copies its write-ahead log back into the database file (a checkpoint, with an fsync)
// inside whichever commit fills the log past its limit: a write that takes milliseconds then
// waits tenths of a second for the disk, in the middle of a scan or a save. For the main
// connection that work runs on a thread of its own instead, with its own connection: a passive
// checkpoint once a second, which never blocks a reader or a writer.
namespace WalCheckpointer {

// Checkpoints the SQLite file `path` in the background from now on (one file at a time; a
// running checkpointer of another file is stopped first).
void start(const QString &path);
// Stops the background work and closes its connection; returns after a checkpoint under way.
void stop();
bool isRunning();

}
