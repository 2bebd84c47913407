#pragma once
#include "data/Db.h"
#include <QString>
#include <functional>

// Backup and restore of the whole database, without widgets: the caller runs them on a thread of
// its own and shows how far they are. Each opens connections of its own on the thread it runs on.
//
// SQLite: the online backup API. A backup copies from a worker's connection that holds one read
// transaction across all steps, so others write on meanwhile and the copy is the database as it
// stood at the start (a step never starts over); it goes into a temporary file beside the
// target, is checked (quick_check) and then renamed over the target. A restore copies the file
// into the live database in one write transaction: others see the old or the new, and a kill
// leaves the old.
//
// PostgreSQL: pg_dump in its custom format into a temporary file, checked and renamed; a restore
// empties the schema public and runs the dump's SQL (pg_restore into psql) in one transaction.
// The tools run without a shell; the password goes only into the child's PGPASSWORD.
namespace DbOperation {

// Told on the working thread how far the work is (total 0: not known); false stops it. Between
// two calls nothing is on the way that a stop would leave half done.
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class Status {
    Done,
    Cancelled,   // stopped by the progress; nothing written, nothing changed
    Refused,     // the file is not a backup that can be restored here; nothing changed
    Failed,      // the database or a tool failed; nothing changed
};

struct Result {
    Status status = Status::Failed;
    QString message;   // for the user: why it was refused, or what failed in our words
    QString detail;    // a tool's own text, shown under the message (pg_dump, psql, the file system)
    QString log;       // for the daily log: everything known, the database's text among it
    bool ok() const { return status == Status::Done; }
};

// How db was opened, for a worker or a tool to reach the same database (the password stays in
// memory).
ConnectionSpec specOf(const QSqlDatabase &db);

// Writes a backup of the database to target, replacing a file there only once the new one is
// complete and checked. The file is for its owner alone.
Result backup(const ConnectionSpec &spec, const QString &target, const Progress &progress = {});

// Whether file is a backup of this program that can go into the database: a backup of this back
// end, whole, holding our tables, of a schema version not above the database's. Done or Refused
// (Failed when the database or a tool cannot be asked).
Result checkBackup(const ConnectionSpec &spec, const QString &file, const Progress &progress = {});

// checkBackup, then the database's contents replaced by the file's in one transaction.
Result restore(const ConnectionSpec &spec, const QString &file, const Progress &progress = {});

// How long a PostgreSQL backup or restore waits for the locks other sessions hold before it
// fails (5 s).
void setLockTimeout(int ms);

}
