#include "TestDb.h"
#include "core/StandardNumber.h"
#include "data/Sql.h"
#include "standards/StandardQueries.h"
#include <QtTest>
#include <algorithm>

namespace {

// The register's order, ascending. Equal keys ("GB 3-" and "gb 3-", "1234.1" and "1234.10", "ABC-"
// and "ABC-1") fall back to the bytes of the whole number; letters compare byte-wise in UTF-8 and
// only ASCII letters are upper-cased (so "Ａ 9" stays before "ａ 1").
const QStringList Ascending = {
    "ABC", "ABC-", "ABC-1", "GB 3-2001", "gb 3-2001", "GB/T 2-2000", "GB/T 10-2000", "GB/T 1234.1-2008",
    "GB/T 1234.10-2008", "JJG 1-1999", "Q/T 1e5-2020", "Q/T 1234567890123456789012345-2020", "中 5-2000",
    "Ａ 9-2000", "ａ 1-2000"};

QStringList reversed(QStringList l)
{
    std::reverse(l.begin(), l.end());
    return l;
}

}

class TestStandardNumber : public QObject {
    Q_OBJECT
private slots:
    void parts()
    {
        QCOMPARE(StandardNumber::key("GB/T 1234-2008"), QString("GB/T 1234-"));
        QCOMPARE(StandardNumber::key("GB/T 1234"), QString());
        QCOMPARE(StandardNumber::letters("gb/t 1234.5-2008"), QByteArray("GB/T "));
        QCOMPARE(StandardNumber::number("GB/T 1234.5.6-2008"), 1234.5);
        QCOMPARE(StandardNumber::number("Q/T 12e5-2008"), 12.0);
        QCOMPARE(StandardNumber::number("ABC-"), 0.0);
        QCOMPARE(StandardNumber::number("Q 1234567890123456789012345-"), 1234567890123456789012345.0);
    }

    // The key in C++ and its SQL twin on each back end give one order, both ways; the numbers are
    // stored in an order of their own so that no back end gets them sorted for free.
    void orderTable_data() { TestDb::addBackends(); }
    void orderTable()
    {
        TESSALY_OPEN_DB(db);
        QList<StandardNumber::Entry> entries;
        QStringList stored = Ascending;
        std::rotate(stored.begin(), stored.begin() + 7, stored.end());
        std::reverse(stored.begin(), stored.begin() + 5);
        for (int i = 0; i < stored.size(); ++i) {
            entries.push_back({stored[i], i + 1});
            Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName) "
                                        "VALUES (:id, 1, :n, 'x')"),
                         {{":id", i + 1}, {":n", stored[i]}});
        }
        std::sort(entries.begin(), entries.end(), StandardNumber::before);
        QStringList cpp;
        for (const auto &e : entries)
            cpp << e.number;
        QCOMPARE(cpp, Ascending);

        for (bool descending : {false, true}) {
            QStringList order;
            for (const QString &c : StandardQueries::orderColumns())
                order << c + (descending ? QStringLiteral(" DESC") : QString());
            Sql q;
            q.exec(QStringLiteral("SELECT BiaoZhunBianHao FROM (") + StandardQueries::listSql({1}) + QStringLiteral(") s ORDER BY ")
                   + order.join(QStringLiteral(", ")));
            QStringList got;
            while (q.next())
                got << q.value(0).toString();
            QCOMPARE(got, descending ? reversed(Ascending) : Ascending);
        }
        // The list's order columns are the expressions of the schema's index: a whole register is
        // read in order from it, not sorted.
        if (db.backend() == TestDb::Sqlite) {
            QList<int> ids{0};
            for (int i = 1; i <= 300; ++i)
                ids << i;
            // As on a register of some size: most categories named, each holding few standards.
            for (int i = 100; i < 400; ++i)
                Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunName) VALUES (:i, :c, 'y')"),
                             {{":i", i}, {":c", i}});
            Sql::execute(QStringLiteral("ANALYZE"));
            Sql plan;
            plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM (") + StandardQueries::listSql(ids) + QStringLiteral(") q ORDER BY ")
                      + StandardQueries::keyOrder() + QStringLiteral(" LIMIT 200"));
            QString text;
            while (plan.next())
                text += plan.value(3).toString() + QLatin1Char('\n');
            QVERIFY2(text.contains(QStringLiteral("ix_D_BiaoZhunInfo_StandardOrder")) && !text.contains(QStringLiteral("TEMP B-TREE")),
                     qPrintable(text));
        } else {
            QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ix_d_biaozhuninfo_standardorder' AND schemaname = current_schema()")).toInt(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestStandardNumber)
#include "tst_standardnumber.moc"
