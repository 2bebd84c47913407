#pragma once
#include <QString>
#include <QStringList>

// The settings file (it holds the database password) and the error log are for their owner
// alone: new ones are made so, an existing one of the current user that others may read is
// narrowed, and one of another user is left as it is (a shared program folder is theirs to
// set up). Nothing here ever stops the program.
namespace FileModes {

enum class Outcome {
    Missing,      // nothing at the path
    Private,      // already for its owner alone
    Tightened,    // the group's and others' rights taken away
    OtherOwner,   // another user's and open to others, left as it is
    Link,         // a symbolic link, left as it is
    Failed,       // open to others, but the rights could not be changed
};

// Takes the group's and others' rights from the file or folder at path, keeping the owner's;
// never through a symbolic link.
Outcome makePrivate(const QString &path);

// What start-up does in the base folder: ConfigParam.ini, log/ and the files in log/ made
// private. Returns the log lines about what was left open to others (one for the settings
// file, one for the folder, one for all the log files).
QStringList tightenAppFiles();

}
