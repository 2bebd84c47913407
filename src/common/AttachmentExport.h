#pragma once
#include "common/FileStore.h"
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

class QThread;

// Writes the files of every record filed under some categories into one folder, on a worker
// thread with a connection of its own: the window keeps painting, nothing of it is touched from
// the worker, and 停止 ends the export after the file in hand.
namespace AttachmentExport {

// Which files: the rows of `files` whose owner is a record of ownerTable filed under one of the
// categories (e.g. C_BiaoZhun_File rows of the D_BiaoZhunInfo standards of a category subtree).
struct Source {
    FileTable files;
    QString ownerTable, ownerKey, ownerCategory;
    QList<int> categories;
};

struct Outcome {
    int total = 0;       // rows found
    int written = 0;     // files written
    bool stopped = false;
    QString error;       // why the export ended early; empty when it did not
    QString failedName;  // the stored name of the file in hand then
};

// The rows are read without their contents, in key order, each written as its stored name plus
// extension in its safe form; a name given earlier in this export gets " (2)", " (3)" …; an
// existing file of that name is replaced (through a temporary file, never through a link).
Outcome run(const Source &source, const QString &folder, QSqlDatabase db, const std::atomic<bool> &stop,
            const std::function<void(int done, int total)> &progress = {});

// One export at a time on a worker thread: progress and the end come back as queued signals.
class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(QObject *parent = nullptr);
    ~Worker() override;   // stops a running export and waits for it

    bool isRunning() const;
    void start(const Source &source, const QString &folder);
    void stop() { m_stop = true; }
    void wait();   // until the worker has ended (its signals may still be queued)

signals:
    void progress(int percent);
    void finished(const AttachmentExport::Outcome &outcome);

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
};

}
