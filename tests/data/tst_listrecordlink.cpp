#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/ListRecordLink.h"
#include "data/Sql.h"
#include "support/TestDb.h"
#include <QtTest>

namespace {

void createItems(const TestDb &db)
{
    if (db.backend() == TestDb::Postgres)
        Sql::execute(QStringLiteral("CREATE TABLE T_Item (ID integer PRIMARY KEY, Code varchar(20) UNIQUE, Name varchar(20), "
                                    "BeiZhu varchar(100))"));
    else
        Sql::execute(QStringLiteral("CREATE TABLE T_Item (ID INTEGER PRIMARY KEY, Code VARCHAR(20) UNIQUE, Name VARCHAR(20), "
                                    "BeiZhu VARCHAR(100))"));
    const char *const rows[][3] = {{"1", "A-1", "天平"}, {"2", "A-2", "卡尺"}, {"3", "A-3", "砝码"}};
    for (const auto &r : rows)
        Sql::execute(QStringLiteral("INSERT INTO T_Item (ID, Code, Name, BeiZhu) VALUES (:i, :c, :n, :b)"),
                     {{QStringLiteral(":i"), QString::fromLatin1(r[0]).toInt()}, {QStringLiteral(":c"), QString::fromUtf8(r[1])},
                      {QStringLiteral(":n"), QString::fromUtf8(r[2])}, {QStringLiteral(":b"), QStringLiteral("备注长文本")}});
}

QVariant stored(const QString &column, int id)
{
    return Sql::scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM T_Item WHERE ID = :id"), {{QStringLiteral(":id"), id}});
}

// A list of what the grid shows and a one-row record that writes, as the registers keep them.
struct Pair {
    DataSet list, record;
    ListRecordLink link{&list, &record, QStringLiteral("ID")};
    int validated = 0, left = 0, changed = 0, posted = 0;

    explicit Pair(bool paged = false)
    {
        if (paged) {
            // Rows read a page at a time: the link reaches them the same way.
            list.setPaging(DataSet::Paging::Always);
            list.setPageSize(1);
            list.setKeyField(QStringLiteral("ID"));
        }
        list.setSql(QStringLiteral("SELECT ID, Code, Name, substr(BeiZhu, 1, 2) AS BeiZhuCut FROM T_Item"));
        list.setOrderBy(QStringLiteral("ID"));
        record.setSql(QStringLiteral("SELECT ID, Code, Name, BeiZhu FROM T_Item WHERE ID = :ID"));
        record.setUpdateTable(QStringLiteral("T_Item"), QStringLiteral("ID"), false);
        link.setSharedFields(ListRecordLink::commonFields({QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Name")},
                                                          {QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Name"),
                                                           QStringLiteral("BeiZhu")}));
        link.addDerivedField(QStringLiteral("BeiZhuCut"), [](const DataSet &r) {
            const QVariant v = r.value(QStringLiteral("BeiZhu"));
            return v.isNull() ? QVariant() : QVariant(v.toString().left(2));
        });
        // A name is required, as the registers require one.
        link.validate = [this] {
            ++validated;
            if (record.value(QStringLiteral("Name")).toString().trimmed().isEmpty())
                throw SilentAbort();
        };
        link.beforeLeaveRow = [this] { ++left; };
        link.rowChanged = [this] { ++changed; };
        link.recordPosted = [this] { ++posted; };
        list.open();
    }
};

}

class TestListRecordLink : public QObject {
    Q_OBJECT
private slots:
    void recordFollowsTheList_data() { TestDb::addBackends(); }
    void recordFollowsTheList()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        QCOMPARE(p.link.sharedFields(), QStringList({QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Name")}));
        QCOMPARE(p.link.currentKey().toInt(), 1);
        QVERIFY(p.link.locateKey(3));
        QCOMPARE(p.record.value(QStringLiteral("Name")).toString(), QStringLiteral("砝码"));
        QCOMPARE(p.link.currentKey().toInt(), 3);
        QCOMPARE(p.link.rowOfKey(2), 1);
        QCOMPARE(p.link.rowOfKey(9), -1);
        QVERIFY(!p.link.locateKey(9));
        QCOMPARE(p.link.currentKey().toInt(), 3);
        QVERIFY(p.left >= 1);
        QVERIFY(p.changed >= 1);
    }

    // Typed into the grid, stored by the record with its checks, and the list row keeps the value.
    void gridEditPostsThroughRecord_data() { TestDb::addBackends(); }
    void gridEditPostsThroughRecord()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        p.list.setRecNo(1);
        p.list.setValue(QStringLiteral("Name"), QStringLiteral("游标卡尺"));
        QVERIFY(p.link.isEditing());
        QCOMPARE(stored(QStringLiteral("Name"), 2).toString(), QStringLiteral("卡尺"));
        p.link.post();
        QCOMPARE(stored(QStringLiteral("Name"), 2).toString(), QStringLiteral("游标卡尺"));
        QCOMPARE(p.validated, 1);
        QCOMPARE(p.posted, 1);
        QVERIFY(!p.link.isEditing());
        QCOMPARE(p.list.value(QStringLiteral("Name")).toString(), QStringLiteral("游标卡尺"));
        QCOMPARE(p.record.value(QStringLiteral("Name")).toString(), QStringLiteral("游标卡尺"));
        // Leaving an edited grid row posts it the same way.
        p.list.setValue(QStringLiteral("Code"), QStringLiteral("B-2"));
        QVERIFY(p.list.next());
        QCOMPARE(stored(QStringLiteral("Code"), 2).toString(), QStringLiteral("B-2"));
        QCOMPARE(p.list.valueAt(1, QStringLiteral("Code")).toString(), QStringLiteral("B-2"));
        QCOMPARE(p.link.currentKey().toInt(), 3);
    }

    // A record edit is copied back into its list row, derived fields too.
    void recordEditCopiesBack_data() { TestDb::addBackends(); }
    void recordEditCopiesBack()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        p.record.setValue(QStringLiteral("Code"), QStringLiteral("Z-9"));
        p.record.setValue(QStringLiteral("BeiZhu"), QStringLiteral("新的备注"));
        QVERIFY(!p.list.isEditing());
        p.link.post();
        QCOMPARE(stored(QStringLiteral("Code"), 1).toString(), QStringLiteral("Z-9"));
        QCOMPARE(p.list.value(QStringLiteral("Code")).toString(), QStringLiteral("Z-9"));
        QCOMPARE(p.list.value(QStringLiteral("BeiZhuCut")).toString(), QStringLiteral("新的"));
        QVERIFY(!p.link.isEditing());
    }

    // The checks refuse: nothing is stored and both the grid row and the record keep the input;
    // the corrected input is stored on the next post. A check that passes while the database
    // refuses keeps the input as well.
    void refusedPostKeepsBothInputs_data() { TestDb::addBackends(); }
    void refusedPostKeepsBothInputs()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        p.list.setValue(QStringLiteral("Code"), QStringLiteral("C-1"));
        p.list.setValue(QStringLiteral("Name"), QStringLiteral("  "));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, p.link.post());
        QCOMPARE(p.list.state(), DataSet::Edit);
        QCOMPARE(p.record.state(), DataSet::Edit);
        QCOMPARE(p.list.value(QStringLiteral("Code")).toString(), QStringLiteral("C-1"));
        QCOMPARE(p.record.value(QStringLiteral("Code")).toString(), QStringLiteral("C-1"));
        QCOMPARE(stored(QStringLiteral("Code"), 1).toString(), QStringLiteral("A-1"));
        // Moving away is refused too: the row stays with its input.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, p.list.next());
        QCOMPARE(p.list.recNo(), 0);
        QCOMPARE(p.list.value(QStringLiteral("Code")).toString(), QStringLiteral("C-1"));

        p.list.setValue(QStringLiteral("Name"), QStringLiteral("天平二"));
        p.link.post();
        QCOMPARE(stored(QStringLiteral("Code"), 1).toString(), QStringLiteral("C-1"));
        QCOMPARE(stored(QStringLiteral("Name"), 1).toString(), QStringLiteral("天平二"));
        QVERIFY(!p.link.isEditing());

        // The database refuses the record (a key clash): its input stays too.
        p.record.setValue(QStringLiteral("ID"), 2);
        QVERIFY_THROWS_EXCEPTION(std::exception, p.link.post());
        QCOMPARE(p.record.state(), DataSet::Edit);
        QCOMPARE(p.record.value(QStringLiteral("ID")).toInt(), 2);
        QCOMPARE(p.list.value(QStringLiteral("ID")).toInt(), 1);
        p.link.cancel();
        QVERIFY(!p.link.isEditing());
        QCOMPARE(p.record.value(QStringLiteral("ID")).toInt(), 1);
    }

    // Another user deleted the row: the record closes when the row is shown, and a grid edit of it
    // is refused with the input kept instead of being written nowhere.
    void rowDeletedByAnotherUser_data() { TestDb::addBackends(); }
    void rowDeletedByAnotherUser()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        Sql::execute(QStringLiteral("DELETE FROM T_Item WHERE ID = 2"));
        QVERIFY(p.list.next());
        QVERIFY(!p.record.isOpen());
        QVERIFY(p.link.currentKey().isNull());
        QCOMPARE(p.list.recordCount(), 3);
        p.list.setValue(QStringLiteral("Name"), QStringLiteral("新名"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, p.link.post());
        QCOMPARE(p.list.state(), DataSet::Edit);
        QCOMPARE(p.list.value(QStringLiteral("Name")).toString(), QStringLiteral("新名"));
        QVERIFY(!stored(QStringLiteral("Name"), 2).isValid());
        // Dropped, the row can be left; the list lets it go.
        p.link.forgetCurrent();
        QCOMPARE(p.list.recordCount(), 2);
        QCOMPARE(p.link.currentKey().toInt(), 3);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM T_Item")).toInt(), 2);
    }

    // A new record stored elsewhere joins the list as its current row; list-only values are set as
    // stored, never as input.
    void appendAndListValues_data() { TestDb::addBackends(); }
    void appendAndListValues()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        const int changed = p.changed;
        p.record.append();
        p.record.setValue(QStringLiteral("ID"), 7);
        p.record.setValue(QStringLiteral("Name"), QStringLiteral("量块"));
        p.record.post();   // a new row is not checked by the host's rule here either
        p.link.appendFromRecord();
        QCOMPARE(p.list.recordCount(), 4);
        QCOMPARE(p.list.value(QStringLiteral("ID")).toInt(), 7);
        QCOMPARE(p.list.value(QStringLiteral("Name")).toString(), QStringLiteral("量块"));
        QVERIFY(!p.list.isEditing());
        QCOMPARE(p.changed, changed);   // its own write is no move of the user's

        p.link.setListValues(7, {{QStringLiteral("BeiZhuCut"), QStringLiteral("外部")}});
        QCOMPARE(p.list.value(QStringLiteral("BeiZhuCut")).toString(), QStringLiteral("外部"));
        QVERIFY(!p.list.isEditing());
        p.link.setListValues(3, {{QStringLiteral("BeiZhuCut"), QStringLiteral("别行")}});   // not the current row
        QCOMPARE(p.list.value(QStringLiteral("BeiZhuCut")).toString(), QStringLiteral("外部"));
    }

    // The host's write turns the database's refusal into its own message; the input stays.
    void writeTurnsRefusal_data() { TestDb::addBackends(); }
    void writeTurnsRefusal()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p;
        int refused = 0;
        p.link.write = [&](DataSet &r) {
            try {
                r.post();
            } catch (const DbError &) {
                ++refused;
                throw SilentAbort();
            }
        };
        p.list.setValue(QStringLiteral("Name"), QStringLiteral("天平甲"));
        p.list.setValue(QStringLiteral("Code"), QStringLiteral("A-3"));   // another row's code
        QVERIFY_THROWS_EXCEPTION(SilentAbort, p.link.post());
        QCOMPARE(refused, 1);
        QCOMPARE(p.list.state(), DataSet::Edit);
        QCOMPARE(p.list.value(QStringLiteral("Name")).toString(), QStringLiteral("天平甲"));
        QCOMPARE(p.record.value(QStringLiteral("Name")).toString(), QStringLiteral("天平甲"));
        QCOMPARE(stored(QStringLiteral("Name"), 1).toString(), QStringLiteral("天平"));
        QCOMPARE(p.list.value(QStringLiteral("Code")).toString(), QStringLiteral("A-3"));
        p.list.setValue(QStringLiteral("Code"), QStringLiteral("A-9"));
        p.link.post();
        QCOMPARE(stored(QStringLiteral("Name"), 1).toString(), QStringLiteral("天平甲"));
        QVERIFY(!p.link.isEditing());
    }

    // The same on a list read in pages of one row.
    void pagedList_data() { TestDb::addBackends(); }
    void pagedList()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        Pair p(true);
        QVERIFY(p.list.isPaged());
        QVERIFY(p.link.locateKey(3));
        QCOMPARE(p.record.value(QStringLiteral("Name")).toString(), QStringLiteral("砝码"));
        QCOMPARE(p.link.rowOfKey(2), 1);
        p.list.setValue(QStringLiteral("Name"), QStringLiteral("砝码组"));
        QVERIFY(p.list.first());   // leaving the row posts it through the record
        QCOMPARE(stored(QStringLiteral("Name"), 3).toString(), QStringLiteral("砝码组"));
        QCOMPARE(p.list.valueAt(2, QStringLiteral("Name")).toString(), QStringLiteral("砝码组"));
        p.list.setValue(QStringLiteral("Name"), QString());
        QVERIFY_THROWS_EXCEPTION(SilentAbort, p.link.post());
        QCOMPARE(p.list.state(), DataSet::Edit);
        QCOMPARE(p.record.state(), DataSet::Edit);
        p.link.cancel();
        QCOMPARE(p.list.value(QStringLiteral("Name")).toString(), QStringLiteral("天平"));
    }

    // One record set (list and record alike): the checks still run before every post.
    void oneRecordSet_data() { TestDb::addBackends(); }
    void oneRecordSet()
    {
        TESSALY_OPEN_DB(db);
        createItems(db);
        DataSet set;
        set.setSql(QStringLiteral("SELECT ID, Code, Name FROM T_Item"));
        set.setOrderBy(QStringLiteral("ID"));
        set.setUpdateTable(QStringLiteral("T_Item"), QStringLiteral("ID"), false);
        ListRecordLink link(&set, nullptr, QStringLiteral("ID"));
        QVERIFY(link.singleSet());
        int changed = 0, posted = 0;
        link.validate = [&] {
            if (set.value(QStringLiteral("Name")).toString().isEmpty())
                throw SilentAbort();
        };
        link.rowChanged = [&] { ++changed; };
        link.recordPosted = [&] { ++posted; };
        set.open();
        set.setValue(QStringLiteral("Name"), QString());
        QVERIFY_THROWS_EXCEPTION(SilentAbort, link.post());
        QCOMPARE(set.state(), DataSet::Edit);
        set.setValue(QStringLiteral("Name"), QStringLiteral("秤"));
        link.post();
        QCOMPARE(stored(QStringLiteral("Name"), 1).toString(), QStringLiteral("秤"));
        QCOMPARE(posted, 1);
        QVERIFY(link.locateKey(3));
        QCOMPARE(link.currentKey().toInt(), 3);
        QVERIFY(changed >= 1);
    }
};

QTEST_GUILESS_MAIN(TestListRecordLink)
#include "tst_listrecordlink.moc"
