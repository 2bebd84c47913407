#include "common/AttachmentExport.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QThread>

namespace AttachmentExport {

namespace {

const char *const WorkerConnection = "AttachmentExport";

// The name for this file: its safe form, with a counter when this export gave it already.
QString nameInExport(const QString &stored, QSet<QString> &given)
{
    const QString bare = FileStore::safeFileName(stored);
    QString name = bare;
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? bare.left(dot) : bare;
    const QString ext = dot > 0 ? bare.mid(dot) : QString();
    for (int n = 2; given.contains(name.toLower()); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
    given.insert(name.toLower());
    return name;
}

QString reason(const std::exception &e)
{
    return DbError::userText(e);
}

}

Outcome run(const Source &s, const QString &folder, QSqlDatabase db, const std::atomic<bool> &stop,
            const std::function<void(int, int)> &progress)
{
    Outcome out;
    struct Row {
        int id;
        QString name;
    };
    QList<Row> rows;
    try {
        Db::requireKnown(s.files.table, s.files.key, db);
        Db::requireKnown(s.ownerTable, s.ownerKey, db);
        Db::requireKnown(s.ownerTable, s.ownerCategory, db);
        if (!QFileInfo(folder).isDir())
            throw std::runtime_error(QStringLiteral("导出路径不存在：%1").arg(QDir::toNativeSeparators(folder)).toStdString());
        if (!s.categories.isEmpty()) {
            SqlParams params;
            QStringList marks;
            for (int i = 0; i < s.categories.size(); ++i) {
                marks << QStringLiteral(":c%1").arg(i);
                params.push_back({marks.last(), s.categories.at(i)});
            }
            Sql q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 IN (SELECT %6 FROM %7 WHERE %8 IN (%9)) ORDER BY %1")
                       .arg(s.files.key, s.files.name, s.files.ext, s.files.table, s.files.owner, s.ownerKey, s.ownerTable,
                            s.ownerCategory, marks.join(QStringLiteral(", "))),
                   params);
            while (q.next())
                rows.push_back({q.value(0).toInt(), s.files.nameWithExtension ? q.value(1).toString()
                                                                              : q.value(1).toString() + q.value(2).toString()});
        }
    } catch (const std::exception &e) {
        out.error = reason(e);
        return out;
    }
    out.total = int(rows.size());
    QSet<QString> given;
    int done = 0;
    for (const Row &r : std::as_const(rows)) {
        if (stop) {
            out.stopped = true;
            break;
        }
        try {
            // A row deleted meanwhile is passed over.
            if (FileStore::writeReplacing(s.files, r.id, folder, nameInExport(r.name, given), {}, db))
                ++out.written;
        } catch (const std::exception &e) {
            out.error = reason(e);
            out.failedName = r.name;
            return out;
        }
        if (progress)
            progress(++done, out.total);
    }
    return out;
}

Worker::Worker(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<AttachmentExport::Outcome>();
}

Worker::~Worker()
{
    stop();
    wait();
}

bool Worker::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void Worker::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void Worker::start(const Source &source, const QString &folder)
{
    wait();
    m_stop = false;
    m_thread = QThread::create([this, source, folder] {
        Outcome out;
        const QString name = QString::fromLatin1(WorkerConnection);
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QString::fromLatin1(Db::MainName), name);
            if (!db.open()) {
                Db::log(QStringLiteral("attachment export: %1").arg(db.lastError().text()));
                out.error = QStringLiteral("无法连接数据库");
            } else {
                try {
                    if (Db::dialect(db) == Dialect::Sqlite)
                        Sql::execute(QStringLiteral("PRAGMA busy_timeout = 5000"), {}, db);
                    out = run(source, folder, db, m_stop, [this](int done, int total) {
                        emit progress(total > 0 ? done * 100 / total : 100);
                    });
                } catch (const std::exception &e) {
                    out.error = reason(e);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        emit finished(out);
    });
    m_thread->start();
}

}
