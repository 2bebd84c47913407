/*
 * Finds PostgreSQL servers and works on their databases for the set-up wizard. localAnswers() and
 * the announced services feed serverList(), which builds the choices of the server box. The
 * database functions expect a connection the caller has already opened and leave it open.
 */
#include "config/ServerSetup.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include <QSqlDriver>
#include <libpq-fe.h>

namespace ServerSetup {

bool localAnswers()
{
    // No host: the driver's own default, the Unix socket. A ping needs no account.
    const PGPing p = PQping("dbname=postgres connect_timeout=2");
    // A server that is up but refusing connections, as during its start, counts as present too.
    return p == PQPING_OK || p == PQPING_REJECT;
}

QString serverText(const NetBrowser::Service &service)
{
    QString host = service.host;
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    // Host "db1." with port 5433 gives "db1:5433"; with port 5432 or 0 it gives "db1".
    if (service.port > 0 && service.port != 5432)
        return host + QLatin1Char(':') + QString::number(service.port);
    return host;
}

QStringList serverList(bool localAnswers, const QString &computerName, const QList<NetBrowser::Service> &announced)
{
    QStringList out;
    // Host names do not depend on letter case, so "DB1" and "db1" are one entry.
    auto listed = [&out](const QString &name) {
        for (const QString &s : out)
            if (s.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList others;
    for (const NetBrowser::Service &s : announced) {
        const QString text = serverText(s);
        if (!text.isEmpty())
            others << text;
    }
    if (localAnswers)
        out << QString::fromLatin1(LocalServer);
    // With a local server, computer "pc1" and announced "PC1" and "db2:5433", the list is
    // "(local)", "PC1", "db2:5433". An announced "pc1:5433" is a different text, so "pc1" would be
    // listed beside it.
    const bool computerAnnounced = others.contains(computerName, Qt::CaseInsensitive);
    if (localAnswers && !computerName.isEmpty() && !computerAnnounced)
        out << computerName;
    for (const QString &s : others)
        if (!listed(s))
            out << s;
    return out;
}

bool isSystemDatabase(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("postgres") || n == QLatin1String("template0") || n == QLatin1String("template1");
}

QStringList databaseNames(QSqlDatabase db)
{
    QStringList out;
    Sql q(db);
    q.exec(QStringLiteral("SELECT datname FROM pg_database ORDER BY datname"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The name is compared exactly, letter case included, which matches the quoted name
// createDatabase() uses.
bool databaseExists(QSqlDatabase db, const QString &name)
{
    return Sql::scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :name"),
                       {{QStringLiteral(":name"), name}}, db)
               .toInt()
           > 0;
}

void createDatabase(QSqlDatabase db, const QString &name)
{
    const QString what = QStringLiteral("CREATE DATABASE");
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is compared without blanks, under either the typedef or the struct name,
    // before the handle is cast.
    const QByteArray type = QByteArray(h.isValid() ? h.typeName() : "").replace(' ', "");
    if (type != "PGconn*" && type != "pg_conn*")
        throw DbError(QStringLiteral("no PostgreSQL handle"), QString(), what);
    // The variant holds the pointer itself, so its data is a pointer to a PGconn*. The connection
    // still belongs to the driver and must not be closed here.
    PGconn *conn = *static_cast<PGconn *const *>(h.constData());
    if (!conn)
        throw DbError(QStringLiteral("connection not open"), QString(), what);
    const QByteArray bytes = name.toUtf8();
    // An identifier cannot be a bound parameter. libpq adds the quotes and doubles inner ones, so
    // a"b becomes "a""b", and capitals are kept.
    char *quoted = PQescapeIdentifier(conn, bytes.constData(), size_t(bytes.size()));
    if (!quoted)
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), QString(), what);
    const QString sql = what + QLatin1Char(' ') + QString::fromUtf8(quoted);
    // The quoted text is libpq's allocation; it has been copied into sql by now.
    PQfreemem(quoted);
    Sql::execute(sql, {}, db);
}

}
