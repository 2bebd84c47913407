#pragma once
#include "data/Db.h"
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A fresh database per test: an SQLite file in a temporary base folder, or (when
// TESSALY_TEST_PG holds a libpq conninfo) a fresh PostgreSQL schema that is dropped afterwards.
// The database is opened as the main connection and the base folder points at the temp folder.
// FirstVersion leaves it as the first schema version's scripts make it, opened without managing
// its schema, for a test of the upgrade steps (Db::upgradeSchema brings it up).
class TestDb {
public:
    enum Backend { Sqlite = 0, Postgres = 1 };
    enum Start { Current, FirstVersion };

    explicit TestDb(Backend b = Sqlite, const QString &connection = QString::fromLatin1(Db::MainName),
                    Start start = Current);
    ~TestDb();

    static bool pgAvailable();
    static QString pgConnInfo();
    // The connection spec of TESSALY_TEST_PG (host, port, user, database) with no schema option.
    static ConnectionSpec pgSpec();
    // Adds the column "backend" with rows "sqlite" and "postgres" to a _data function.
    static void addBackends();
    // Adds "backend" and one column more: the given rows for each back end, named
    // "sqlite: <name>" ("sqlite" alone for an empty name).
    template <class T> static void addBackends(const char *column, const QList<std::pair<const char *, T>> &rows)
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<T>(column);
        for (int b : {Sqlite, Postgres})
            for (const auto &[name, value] : rows) {
                QByteArray tag(b == Postgres ? "postgres" : "sqlite");
                if (*name)
                    tag += QByteArray(": ") + name;
                QTest::newRow(tag.constData()) << b << value;
            }
    }

    bool ok() const { return m_ok; }
    Backend backend() const { return m_backend; }
    QSqlDatabase db() const;
    QString baseDir() const { return m_dir.path(); }
    ConnectionSpec spec() const { return m_spec; }
    // A second connection to the same database (for races); closed by the destructor.
    QSqlDatabase openSecond(const QString &name);

private:
    Backend m_backend;
    QString m_connection;
    QTemporaryDir m_dir;
    QString m_schema;
    ConnectionSpec m_spec;
    QStringList m_extra;
    bool m_ok = false;
};

// Opens the fresh database of the current data row's back end, or skips the row.
#define TESSALY_OPEN_DB(var)                                                                  \
    QFETCH(int, backend);                                                                     \
    if (backend == TestDb::Postgres && !TestDb::pgAvailable())                                \
        QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");                                \
    TestDb var(static_cast<TestDb::Backend>(backend));                                        \
    QVERIFY2(var.ok(), "test database could not be opened")

// The database of a test that works on a whole database (a restore empties the schema public of
// its database): the fresh SQLite file of TestDb, or a new PostgreSQL database of its own with
// our schema, dropped afterwards. Opened as the main connection; the base folder is a temp folder.
class OwnDb {
public:
    explicit OwnDb(TestDb::Backend b);
    ~OwnDb();
    bool ok() const { return m_ok; }
    TestDb::Backend backend() const { return m_backend; }
    ConnectionSpec spec() const { return m_spec; }
    QString baseDir() const { return m_sqlite ? m_sqlite->baseDir() : m_dir.path(); }

private:
    TestDb::Backend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<TestDb> m_sqlite;
    QString m_database;
    ConnectionSpec m_spec;
    bool m_ok = false;
};

#define TESSALY_OPEN_OWN_DB(var)                                                              \
    QFETCH(int, backend);                                                                     \
    if (backend == TestDb::Postgres && !TestDb::pgAvailable())                                \
        QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");                                \
    OwnDb var(static_cast<TestDb::Backend>(backend));                                         \
    QVERIFY2(var.ok(), "test database could not be opened")
