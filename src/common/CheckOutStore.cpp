#include "common/CheckOutStore.h"
#include "data/BlobIo.h"
#include "data/Sql.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

qint64 nanoseconds(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The mark keeps whole seconds: the database would round a fraction, and then never match.
QDateTime markTime(qint64 ns)
{
    return QDateTime::fromSecsSinceEpoch(ns / 1000000000);
}

QString accountMark(const FileTable &t, const CheckOutStore::Marks &m, const QString &account)
{
    return FileStore::storedText(t, m.account, account);
}
}

CheckOutStore::CheckOutStore(FileTable table, Marks marks) : m_table(std::move(table)), m_marks(std::move(marks))
{
}

int CheckOutStore::releaseAll(const FileTable &t, const Marks &m, const QString &account, QSqlDatabase db)
{
    Db::requireKnown(t.table, m.account, db);
    Db::requireKnown(t.table, m.time, db);
    return Sql::execute(QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = NULL WHERE %3 = :Account")
                            .arg(t.table, m.time, m.account),
                        {{QStringLiteral(":Account"), accountMark(t, m, account)}}, db);
}

QString CheckOutStore::freshFolder(const QString &dir)
{
    // The counter keeps this process from ever reusing a name; mkdtemp keeps other processes out.
    static std::atomic<int> openings{0};
    const QString name = QStringLiteral("%1-XXXXXX").arg(++openings);
    QByteArray templ = QFile::encodeName(QDir(dir).filePath(name));
    if (!::mkdtemp(templ.data()))
        fail(QStringLiteral("无法在临时文件夹中建立文件夹：%1（%2）")
                 .arg(QDir::toNativeSeparators(dir), QString::fromLocal8Bit(std::strerror(errno))));
    return QFile::decodeName(templ);
}

bool CheckOutStore::copyTime(const QString &path, qint64 *ns, qint64 *size)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *ns = nanoseconds(st);
    if (size)
        *size = st.st_size;
    return true;
}

CheckOutStore::Copy CheckOutStore::checkOut(const FileTable &t, const Marks &m, int fileId, const QString &folder,
                                            const QString &account, const FileStore::Progress &progress,
                                            QSqlDatabase db)
{
    Copy copy;
    const QString path = FileStore::writeToFolder(t, fileId, folder, progress, db);
    if (path.isEmpty())
        return copy;
    auto removeCopy = qScopeGuard([&] { QFile::remove(path); });
    if (!copyTime(path, &copy.copyTimeNs, &copy.size))
        fail(QStringLiteral("无法读取文件：%1").arg(QDir::toNativeSeparators(path)));
    copy.marked = markTime(copy.copyTimeNs);
    Db::requireKnown(t.table, m.account, db);
    Db::requireKnown(t.table, m.time, db);
    const int marked = Sql::execute(QStringLiteral("UPDATE %1 SET %2 = :Account, %3 = :Time WHERE %4 = :Key")
                                        .arg(t.table, m.account, m.time, t.key),
                                    {{QStringLiteral(":Account"), accountMark(t, m, account)},
                                     {QStringLiteral(":Time"), copy.marked},
                                     {QStringLiteral(":Key"), fileId}},
                                    db);
    if (marked == 0)
        return {};   // deleted meanwhile
    removeCopy.dismiss();
    copy.fileId = fileId;
    copy.path = path;
    return copy;
}

CheckOutStore::Outcome CheckOutStore::writeBack(const FileTable &t, const Marks &m, Copy &copy, const QString &account,
                                                const FileStore::Progress &progress, QSqlDatabase db)
{
    // Opened without following a link and without waiting on a pipe; what it is decides after.
    const int fd = ::open(QFile::encodeName(copy.path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ELOOP || err == ENOTDIR || err == ENXIO)
            return Outcome::NotNewer;   // gone, or a link in its place: nothing to store
        fail(QStringLiteral("无法读取文件：%1（%2）")
                 .arg(QDir::toNativeSeparators(copy.path), QString::fromLocal8Bit(std::strerror(err))));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(QStringLiteral("无法读取文件：%1（%2）").arg(QDir::toNativeSeparators(copy.path), file.errorString()));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Outcome::NotNewer;
    // The time before reading: a save during the read makes the copy newer again, stored next time.
    const qint64 ns = nanoseconds(st);
    if (ns <= copy.copyTimeNs)
        return Outcome::NotNewer;
    const QDateTime marked = markTime(ns);

    Transaction tr(db);
    const bool stored = BlobIo::replaceBlob(t.table, t.key, copy.fileId,
                                            {{m.account, accountMark(t, m, account)}, {m.time, copy.marked}},
                                            {{m.time, marked}}, t.content, file, qint64(st.st_size), progress, db);
    if (!stored)
        return Outcome::Unmarked;
    tr.commit();
    copy.marked = marked;
    copy.copyTimeNs = ns;
    copy.size = st.st_size;
    return Outcome::Stored;
}

QVector<CheckOutStore::Copy> CheckOutStore::copies() const
{
    QVector<Copy> out;
    for (const Copy &c : m_copies)
        out.push_back(c);
    return out;
}

const CheckOutStore::Copy *CheckOutStore::copy(int fileId) const
{
    const auto it = m_copies.constFind(fileId);
    return it == m_copies.constEnd() ? nullptr : &it.value();
}

QVector<CheckOutStore::Copy> CheckOutStore::due(const QString &account, QSqlDatabase db)
{
    if (m_copies.isEmpty())
        return {};
    Db::requireKnown(m_table.table, m_table.key, db);
    Db::requireKnown(m_table.table, m_marks.account, db);
    Db::requireKnown(m_table.table, m_marks.time, db);
    QString keys;
    SqlParams params;
    int i = 0;
    for (auto it = m_copies.cbegin(); it != m_copies.cend(); ++it, ++i) {
        const QString name = QStringLiteral(":k") + QString::number(i);
        keys += (keys.isEmpty() ? QString() : QStringLiteral(", ")) + name;
        params.push_back({name, it.key()});
    }
    QHash<int, std::pair<QString, QDateTime>> marks;
    {
        Sql q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 IN (%5)")
                   .arg(m_table.key, m_marks.account, m_marks.time, m_table.table, keys),
               params);
        while (q.next())
            marks.insert(q.value(0).toInt(),
                         {q.value(1).isNull() ? QString() : q.value(1).toString(),
                          q.value(2).isNull() ? QDateTime() : sqlDateTime(q.value(2))});
    }
    const QString me = accountMark(m_table, m_marks, account);
    QVector<Copy> out;
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        const auto mark = marks.constFind(it.key());
        if (mark == marks.constEnd() || mark->first != me || !mark->second.isValid() || mark->second != it->marked) {
            it = m_copies.erase(it);   // released, deleted or checked out since by another
            continue;
        }
        qint64 ns = 0;
        if (copyTime(it->path, &ns) && ns > it->copyTimeNs)
            out.push_back(*it);
        ++it;
    }
    return out;
}
