#include "data/DataSet.h"
#include "data/ReadAhead.h"
#include "data/Sql.h"
#include "support/TestDb.h"
#include <QTemporaryDir>
#include <QtTest>

// The read-ahead of a walk over a list: pages handed over in order, a walk ended early or at
// the end of its rows, and one that cannot have a connection of its own.
namespace {
constexpr int Rows = 500;

void createRows(QSqlDatabase db = Db::main())
{
    Sql::execute(QStringLiteral("CREATE TABLE T_Walk (ID integer PRIMARY KEY, MingCheng varchar(20))"), {}, db);
    Transaction t(db);
    for (int i = 1; i <= Rows; ++i)
        Sql::execute(QStringLiteral("INSERT INTO T_Walk (ID, MingCheng) VALUES (:id, :n)"),
                     {{QStringLiteral(":id"), i}, {QStringLiteral(":n"), QStringLiteral("第%1行").arg(i)}}, db);
    t.commit();
}

ReadAhead::Walk walk(const QString &connection, int rows, int pageRows, bool postgres)
{
    ReadAhead::Walk w;
    w.connection = connection;
    w.text = QStringLiteral("SELECT ID, MingCheng FROM T_Walk ORDER BY ID");
    w.types = {FieldType::Int, FieldType::String};
    w.termFields = {0};
    w.pageRows = pageRows;
    w.rows = rows;
    w.postgres = postgres;
    return w;
}

QStringList walkConnections()
{
    QStringList out;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("DataSetStream_")))
            out << name;
    return out;
}

// The IDs of a page's rows, checked against its order values.
QList<int> ids(const Page &p)
{
    QList<int> out;
    for (int r = 0; r < p.count; ++r) {
        out << p.rows.get(r, 0).toInt();
        if (p.values(r, 1).first().toInt() != out.last())
            return {};
    }
    return out;
}

QList<int> range(int first, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out << first + i;
    return out;
}

void openList(DataSet &ds)
{
    ds.setSql(QStringLiteral("SELECT ID, MingCheng FROM T_Walk"));
    ds.setKeyField(QStringLiteral("ID"));
    ds.setOrderBy(QStringLiteral("ID"));
    ds.setPaging(DataSet::Paging::Always);
    ds.setPageSize(10);
    ds.open();
}
}

class TestReadAhead : public QObject {
    Q_OBJECT
private slots:
    void pagesInOrder_data() { TestDb::addBackends(); }
    void pagesInOrder();
    void walkEndedEarly_data() { TestDb::addBackends(); }
    void walkEndedEarly();
    void noConnectionOfItsOwn();
};

// Rows asked for further on pass over those between; a page is split where the caller wants
// fewer rows; the walk ends at its row count, or where the query's rows end.
void TestReadAhead::pagesInOrder()
{
    TESSALY_OPEN_DB(db);
    createRows();
    const bool pg = db.backend() == TestDb::Postgres;
    {
        ReadAhead ra(walk(QString::fromLatin1(Db::MainName), Rows, 10, pg));
        std::unique_ptr<Page> p = ra.pageAt(0, 10);
        QVERIFY(p);
        QCOMPARE(p->start, 0);
        QCOMPARE(ids(*p), range(1, 10));
        p = ra.pageAt(25, 100);               // rows 10 to 24 passed over; the rest of their page
        QVERIFY(p);
        QCOMPARE(p->start, 25);
        QCOMPARE(ids(*p), range(26, 5));
        QCOMPARE(p->rows.get(0, 1).toString(), QStringLiteral("第26行"));
        p = ra.pageAt(30, 3);                 // a page split for a gap of three rows
        QCOMPARE(ids(*p), range(31, 3));
        p = ra.pageAt(33, 10);
        QCOMPARE(ids(*p), range(34, 7));
        QVERIFY(!ra.pageAt(31, 10));          // behind the walk
        QCOMPARE(ra.position(), 40);
        p = ra.pageAt(Rows - 1, 10);
        QCOMPARE(ids(*p), QList<int>{Rows});
        QVERIFY(!ra.pageAt(Rows, 10));
        QVERIFY(!ra.isUnavailable());
    }
    {
        ReadAhead ra(walk(QString::fromLatin1(Db::MainName), 12, 5, pg));   // fewer rows than the query
        QCOMPARE(ids(*ra.pageAt(0, 100)), range(1, 5));
        QCOMPARE(ids(*ra.pageAt(5, 100)), range(6, 5));
        QCOMPARE(ids(*ra.pageAt(10, 100)), range(11, 2));
        QVERIFY(!ra.pageAt(12, 100));
    }
    {
        ReadAhead ra(walk(QString::fromLatin1(Db::MainName), Rows + 100, 50, pg));   // rows gone meanwhile
        QCOMPARE(ids(*ra.pageAt(Rows - 2, 100)), range(Rows - 1, 2));
        QVERIFY(!ra.pageAt(Rows, 100));
    }
    QCOMPARE(walkConnections(), QStringList());
}

// A walk ended after a few rows of a long list stops its worker, which was waiting for room,
// and closes its connection; the list then reads on page by page, and a new walk from a later
// row gives the same rows.
void TestReadAhead::walkEndedEarly()
{
    TESSALY_OPEN_DB(db);
    createRows();
    DataSet ds;
    openList(ds);
    QVERIFY(ds.isPaged());
    {
        DataSet::SequentialRead reading(ds);
        for (int r = 0; r < 15; ++r)
            QCOMPARE(ds.valueAt(r, 0).toInt(), r + 1);
        QCOMPARE(walkConnections().size(), 1);
    }
    QCOMPARE(walkConnections(), QStringList());
    for (int r = 15; r < 40; ++r)
        QCOMPARE(ds.valueAt(r, QStringLiteral("MingCheng")).toString(), QStringLiteral("第%1行").arg(r + 1));
    {
        DataSet::SequentialRead reading(ds, 300);
        for (int r = 300; r < Rows; ++r)
            QCOMPARE(ds.valueAt(r, 0).toInt(), r + 1);
    }
    QCOMPARE(walkConnections(), QStringList());
    QVERIFY(ds.rowsHeld() <= PageCache::boundFor(ds.pageSize()) * ds.pageSize());
    QVERIFY(ds.locate(QStringLiteral("ID"), 123));
    QCOMPARE(ds.recNo(), 122);
}

// Where the worker cannot open a connection of its own (here a read-only file gone from its
// folder, which only the list's connection still holds), the walk says so and the list reads
// its pages as usual.
void TestReadAhead::noConnectionOfItsOwn()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("walk.db"));
    const QString name = QStringLiteral("walk_readonly");
    {
        QSqlDatabase rw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        rw.setDatabaseName(file);
        QVERIFY(rw.open());
        createRows(rw);
        rw.close();
        rw.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(rw.open());
        QVERIFY(QFile::remove(file));
    }
    {
        ReadAhead ra(walk(name, Rows, 10, false));
        QVERIFY(!ra.pageAt(0, 10));
        QVERIFY(ra.isUnavailable());
    }
    {
        DataSet ds(name);
        openList(ds);
        QCOMPARE(ds.recordCount(), Rows);
        DataSet::SequentialRead reading(ds);
        for (int r = 0; r < Rows; ++r)
            QCOMPARE(ds.valueAt(r, 0).toInt(), r + 1);
    }
    QCOMPARE(walkConnections(), QStringList());
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QTEST_MAIN(TestReadAhead)
#include "tst_readahead.moc"
