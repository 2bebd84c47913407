#pragma once
// Shared by the bench programs: the --sqlite / --pg target and how to reach it.
#include "data/Db.h"
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <stdexcept>

namespace bench {

struct Target {
    Dialect dialect = Dialect::Sqlite;
    QString sqliteFile;   // --sqlite FILE
    QString pgConnInfo;   // --pg CONNINFO, as libpq reads it
};

// Splits a libpq key=value conninfo ("host=h port=5432 dbname='my db'") into a connection spec.
// Keys ConnectionSpec has no field for go to the driver's options, where libpq reads them again.
inline ConnectionSpec pgSpec(const QString &connInfo)
{
    ConnectionSpec s;
    s.dialect = Dialect::Postgres;
    QStringList extra;
    int i = 0;
    const int n = connInfo.size();
    while (i < n) {
        while (i < n && connInfo.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const int eq = connInfo.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            throw std::invalid_argument("conninfo: expected key=value");
        const QString key = connInfo.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && connInfo.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && connInfo.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n && connInfo.at(i) != QLatin1Char('\'')) {
                if (connInfo.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += connInfo.at(i++);
            }
            if (i >= n)
                throw std::invalid_argument("conninfo: unterminated quote");
            ++i;
        } else {
            while (i < n && !connInfo.at(i).isSpace()) {
                if (connInfo.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += connInfo.at(i++);
            }
        }
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.userName = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else if (key == QLatin1String("dbname"))
            s.databaseName = value;
        else if (!value.contains(QLatin1Char(';')))
            extra << key + QLatin1Char('=') + value;
        else
            throw std::invalid_argument("conninfo: ';' in the value of " + key.toStdString());
    }
    if (s.databaseName.isEmpty())
        s.databaseName = s.userName.isEmpty() ? QStringLiteral("postgres") : s.userName;
    s.options = extra.join(QLatin1Char(';'));
    return s;
}

inline ConnectionSpec spec(const Target &t)
{
    if (t.dialect == Dialect::Postgres)
        return pgSpec(t.pgConnInfo);
    ConnectionSpec s;
    s.sqlitePath = t.sqliteFile;
    return s;
}

// Takes "--sqlite FILE" or "--pg CONNINFO" at args[i]; true when it was one of them.
inline bool takeTarget(const QStringList &args, int &i, Target &t, bool &given)
{
    const QString &a = args.at(i);
    if (a != QLatin1String("--sqlite") && a != QLatin1String("--pg"))
        return false;
    if (i + 1 >= args.size())
        throw std::invalid_argument(a.toStdString() + " needs a value");
    if (given)
        throw std::invalid_argument("give one of --sqlite and --pg, once");
    given = true;
    if (a == QLatin1String("--sqlite")) {
        t.dialect = Dialect::Sqlite;
        t.sqliteFile = args.at(++i);
    } else {
        t.dialect = Dialect::Postgres;
        t.pgConnInfo = args.at(++i);
    }
    return true;
}

// The target of a timed run must exist: one was given, and a SQLite file is there.
inline void requireExistingTarget(const Target &t, bool given)
{
    if (!given)
        throw std::invalid_argument("give --sqlite FILE or --pg CONNINFO");
    if (t.dialect == Dialect::Sqlite && !QFileInfo::exists(t.sqliteFile))
        throw std::invalid_argument(t.sqliteFile.toStdString() + " not found");
}

inline void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline void err(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

}
