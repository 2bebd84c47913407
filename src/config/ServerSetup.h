#pragma once
#include "platform/NetBrowser.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the set-up wizard asks of PostgreSQL servers, without widgets.
namespace ServerSetup {
inline constexpr const char *LocalServer = "(local)";
inline constexpr const char *ServiceType = "_postgresql._tcp";
inline constexpr const char *ConnectionName = "ADOConnection_PZ";
inline constexpr const char *AdminDatabase = "postgres";

// Whether a server answers on this computer's Unix socket (where the driver looks without a host,
// PGHOST when it is set), whatever it would say to an account.
bool localAnswers();

// An announced server as the server box takes it: the host, and ":port" unless it is 5432.
QString serverText(const NetBrowser::Service &service);

// The list of 刷新: "(local)" when a server answers there, then this computer's name when
// "(local)" is listed and the name is not, then the announced servers, each once.
QStringList serverList(bool localAnswers, const QString &computerName, const QList<NetBrowser::Service> &announced);

// postgres, template0 and template1, whatever the letter case and blanks around.
bool isSystemDatabase(const QString &name);

// The databases of the server, by name.
QStringList databaseNames(QSqlDatabase db);
bool databaseExists(QSqlDatabase db, const QString &name);
// CREATE DATABASE with the name quoted as an identifier by the driver (libpq), never spliced.
void createDatabase(QSqlDatabase db, const QString &name);
}
