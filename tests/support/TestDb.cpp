/*
 * Gives each test a database of its own and removes it afterwards, on SQLite or PostgreSQL. A
 * constructor sets the ok flag only after its last step; an exception is logged and leaves the
 * flag false, so a caller checks ok() before using the database. On PostgreSQL a short-lived admin
 * connection creates the schema or database, and the destructor closes the test's own connections
 * before another admin connection drops it.
 */
#include "TestDb.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

bool TestDb::pgAvailable() { return !qEnvironmentVariableIsEmpty("TESSALY_TEST_PG"); }
QString TestDb::pgConnInfo() { return qEnvironmentVariable("TESSALY_TEST_PG"); }

ConnectionSpec TestDb::pgSpec()
{
    ConnectionSpec s;
    s.dialect = Dialect::Postgres;
    const QStringList parts = pgConnInfo().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // Only the first = divides key from value, so password=a=b gives the value a=b; a part
        // without = is skipped.
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = p.left(eq), v = p.mid(eq + 1);
        if (k == QLatin1String("host")) s.host = v;
        else if (k == QLatin1String("port")) s.port = v.toInt();
        else if (k == QLatin1String("user")) s.userName = v;
        else if (k == QLatin1String("password")) s.password = v;
        else if (k == QLatin1String("dbname")) s.databaseName = v;
    }
    if (s.databaseName.isEmpty())
        s.databaseName = QStringLiteral("postgres");
    return s;
}

void TestDb::addBackends()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Sqlite);
    QTest::newRow("postgres") << int(Postgres);
}

TestDb::TestDb(Backend b, const QString &connection, Start start) : m_backend(b), m_connection(connection)
{
    AppDirs::setBase(m_dir.path());
    try {
        if (b == Sqlite) {
            m_spec.dialect = Dialect::Sqlite;
            m_spec.sqlitePath = m_dir.path() + QStringLiteral("/Data/tessaly.db");
            if (start == FirstVersion) {
                // A file of zero bytes is a valid empty SQLite database, so the first version's
                // scripts start from nothing.
                QDir().mkpath(m_dir.path() + QStringLiteral("/Data"));
                QFile empty(m_spec.sqlitePath);
                if (!empty.open(QIODevice::WriteOnly))
                    throw std::runtime_error("cannot create the database file");
            }
            Db::open(m_spec, m_connection, start == Current);
        } else {
            // The t_ prefix and lower-case hex digits make a name that PostgreSQL takes unchanged
            // without quotes, as the statements and search_path below use it.
            m_schema = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
            m_spec = pgSpec();
            {
                // The handle lives only in this block, because Qt wants no QSqlDatabase copy left
                // when a connection is removed.
                QSqlDatabase admin = Db::open(m_spec, QStringLiteral("testdb_admin"), false);
                Sql::execute(QStringLiteral("CREATE SCHEMA ") + m_schema, {}, admin);
            }
            Db::close(QStringLiteral("testdb_admin"));
            // Unqualified table names now resolve to the new schema; openSecond() uses the same
            // spec and so lands there too.
            m_spec.options = QStringLiteral("options=-csearch_path=") + m_schema;
            Db::open(m_spec, m_connection, start == Current);
        }
        if (start == FirstVersion)
            Db::createSchema(db(), false);
        m_ok = true;
    } catch (const std::exception &e) {
        qWarning("TestDb: %s", e.what());
    }
}

QSqlDatabase TestDb::db() const { return QSqlDatabase::database(m_connection, false); }

QSqlDatabase TestDb::openSecond(const QString &name)
{
    // Noted before the open, so the destructor closes the name even when the open throws.
    m_extra << name;
    return Db::open(m_spec, name, false);
}

TestDb::~TestDb()
{
    for (const QString &n : m_extra)
        Db::close(n);
    Db::close(m_connection);
    // The name is set before the schema is created, so a constructor that failed halfway is
    // cleaned up here as well.
    if (!m_schema.isEmpty()) {
        try {
            ConnectionSpec s = pgSpec();
            QSqlDatabase admin = Db::open(s, QStringLiteral("testdb_admin"), false);
            Sql::execute(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"), {}, admin);
        } catch (const std::exception &e) {
            qWarning("TestDb: %s", e.what());
        }
        Db::close(QStringLiteral("testdb_admin"));
    }
}

OwnDb::OwnDb(TestDb::Backend b) : m_backend(b)
{
    if (b == TestDb::Sqlite) {
        m_sqlite = std::make_unique<TestDb>(TestDb::Sqlite);
        m_spec = m_sqlite->spec();
        m_ok = m_sqlite->ok();
        return;
    }
    AppDirs::setBase(m_dir.path());
    try {
        m_database = QStringLiteral("tessaly_own_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        {
            QSqlDatabase admin = Db::open(TestDb::pgSpec(), QStringLiteral("owndb_admin"), false);
            Sql::execute(QStringLiteral("CREATE DATABASE ") + m_database, {}, admin);
        }
        Db::close(QStringLiteral("owndb_admin"));
        m_spec = TestDb::pgSpec();
        m_spec.databaseName = m_database;
        Db::open(m_spec);
        m_ok = true;
    } catch (const std::exception &e) {
        qWarning("OwnDb: %s", e.what());
    }
}

OwnDb::~OwnDb()
{
    // The TestDb member is destroyed after this body and does the closing itself.
    if (m_sqlite)
        return;
    Db::close();
    if (m_database.isEmpty())
        return;
    try {
        QSqlDatabase admin = Db::open(TestDb::pgSpec(), QStringLiteral("owndb_admin"), false);
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail; IF EXISTS covers a failed CREATE.
        Sql::execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database + QStringLiteral(" WITH (FORCE)"), {}, admin);
    } catch (const std::exception &e) {
        qWarning("OwnDb: %s", e.what());
    }
    Db::close(QStringLiteral("owndb_admin"));
}
