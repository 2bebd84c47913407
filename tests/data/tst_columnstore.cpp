#include "data/ColumnStore.h"
#include "data/PageCache.h"
#include <QDateTime>
#include <QtTest>

// Column storage and the page cache, without a database.
namespace {
QString longText(int n)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(u'甲' + i % 50);
    return s;
}

std::unique_ptr<Page> page(int start, int count)
{
    auto p = std::make_unique<Page>();
    p->start = start;
    p->count = count;
    p->rows = ColumnStore({FieldType::Int});
    for (int r = 0; r < count; ++r) {
        p->rows.put(r, 0, start + r);
        p->order.push_back(start + r);
    }
    return p;
}

// The first rows of the pages held, in order (looked at without marking them used).
QList<int> starts(const PageCache &cache, int rows)
{
    QList<int> out;
    for (int r = 0; r < rows; ++r)
        if (const Page *p = cache.gapAt(r, rows).before; p && p->start == r)
            out << r;
    return out;
}
}

class TestColumnStore : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void changedAndErasedRows();
    void valueTheTypeCannotHold();
    void pageCacheBound();
    void pageCacheRemovesRows();
};

void TestColumnStore::roundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantList>("in");
    QTest::addColumn<QVariantList>("out");   // empty: as put
    const QVariant null;
    const QDateTime stamp(QDate(2025, 3, 15), QTime(8, 30, 15));
    const QString big = longText(70000);
    QTest::newRow("text") << int(FieldType::String)
                          << QVariantList{QStringLiteral("a"), null, QString(QStringLiteral("")), big, QStringLiteral("😀x"),
                                          QVariant(QMetaType(QMetaType::QString)), QStringLiteral("end")}
                          << QVariantList{};
    QTest::newRow("int") << int(FieldType::Int)
                         << QVariantList{0, null, -2147483647 - 1, 2147483647, qlonglong(1) << 40, QStringLiteral("17"), 3.0}
                         << QVariantList{0, null, -2147483647 - 1, 2147483647, qlonglong(1) << 40, 17, 3};
    QTest::newRow("double") << int(FieldType::Double) << QVariantList{0.5, null, -1e300, 1234567.125, 3}
                            << QVariantList{0.5, null, -1e300, 1234567.125, 3.0};
    QTest::newRow("money") << int(FieldType::Money) << QVariantList{12.3456, null, 0, QStringLiteral("99.5")}
                           << QVariantList{12.3456, null, 0.0, 99.5};
    QTest::newRow("bool") << int(FieldType::Bool) << QVariantList{true, null, false, 2, 0, QStringLiteral("t"), QStringLiteral("0")}
                          << QVariantList{true, null, false, true, false, true, false};
    QTest::newRow("date-time") << int(FieldType::DateTime)
                               << QVariantList{stamp, null, QDate(2024, 2, 29), QStringLiteral("2024-12-31 23:59:59"),
                                               QStringLiteral("0001-01-01"), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))}
                               << QVariantList{stamp, null, QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                                               QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)),
                                               QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))};
    QTest::newRow("blob") << int(FieldType::Blob)
                          << QVariantList{QByteArray("\0\1\2", 3), null, QByteArray(100000, '\xff')} << QVariantList{};
    QTest::newRow("variant") << int(FieldType::Variant) << QVariantList{1, QStringLiteral("x"), null, 2.5} << QVariantList{};
}

// Every type keeps what it is given, NULLs in between; a NULL comes back typed (but for
// Variant), an empty text is no NULL, long and non-BMP texts stay whole.
void TestColumnStore::roundTrip()
{
    QFETCH(int, type);
    QFETCH(QVariantList, in);
    QFETCH(QVariantList, out);
    if (out.isEmpty())
        out = in;
    const FieldType t = FieldType(type);
    ColumnStore store({FieldType::Int, t, FieldType::String});
    for (int r = 0; r < in.size(); ++r) {
        store.put(r, 0, r);
        store.put(r, 1, in[r]);
        store.put(r, 2, QString::number(r));
    }
    QCOMPARE(store.rowCount(), int(in.size()));
    QVERIFY(!store.column(1).holdsVariants() || t == FieldType::Blob || t == FieldType::Variant);
    // Blobs and variants are kept as read: their NULL is an empty QVariant.
    const bool typed = t != FieldType::Blob && t != FieldType::Variant;
    QVariantList got;
    for (int r = 0; r < in.size(); ++r) {
        const QVariant v = store.get(r, 1);
        got << v;
        if (out[r].isNull()) {
            QVERIFY2(v.isNull(), qPrintable(QString::number(r)));
            if (typed)
                QCOMPARE(v.typeId(), nullFieldValue(t).typeId());
        } else {
            QVERIFY2(!v.isNull(), qPrintable(QString::number(r)));
            QCOMPARE(v.typeId(), out[r].typeId());
            QCOMPARE(v, out[r]);
        }
        QCOMPARE(store.get(r, 0).toInt(), r);
        QCOMPARE(store.get(r, 2).toString(), QString::number(r));
    }
    // what shrinking gives back does not touch the values, nor does a copy of some rows
    store.shrink();
    const ColumnStore part = store.copy(1, int(in.size()) - 1);
    QCOMPARE(part.rowCount(), int(in.size()) - 1);
    for (int r = 1; r < in.size(); ++r) {
        QCOMPARE(store.get(r, 1), got[r]);
        QCOMPARE(part.get(r - 1, 1), got[r]);
        QCOMPARE(part.get(r - 1, 2).toString(), QString::number(r));
    }
}

// A text changed in place, rows erased and appended, a column read as another type: every
// other cell keeps its value.
void TestColumnStore::changedAndErasedRows()
{
    ColumnStore store({FieldType::String, FieldType::Int, FieldType::DateTime});
    for (int r = 0; r < 6; ++r) {
        store.put(r, 0, QStringLiteral("名称%1").arg(r));
        store.put(r, 1, r % 2 ? QVariant() : QVariant(r * 10));
        store.put(r, 2, QDateTime(QDate(2025, 1, 1 + r), QTime(12, 0)));
    }
    store.put(2, 0, longText(300));
    store.put(3, 0, QVariant());
    store.put(4, 0, QStringLiteral("短"));
    store.eraseRow(0);
    store.eraseRow(4);   // was row 5
    store.appendRow();
    QCOMPARE(store.rowCount(), 5);
    const QStringList texts{QStringLiteral("名称1"), longText(300), QString(), QStringLiteral("短"), QString()};
    for (int r = 0; r < 5; ++r) {
        QCOMPARE(store.get(r, 0).isNull(), texts[r].isNull());
        QCOMPARE(store.get(r, 0).toString(), texts[r]);
    }
    QCOMPARE(store.get(1, 1).toInt(), 20);
    QVERIFY(store.get(0, 1).isNull());
    QCOMPARE(store.get(3, 2).toDateTime(), QDateTime(QDate(2025, 1, 5), QTime(12, 0)));
    QVERIFY(store.get(4, 2).isNull());

    store.retype(1, FieldType::String);
    QCOMPARE(store.type(1), FieldType::String);
    QCOMPARE(store.get(1, 1), QVariant(QStringLiteral("20")));
    QVERIFY(store.get(0, 1).isNull());
    QCOMPARE(store.get(0, 1).typeId(), int(QMetaType::QString));
}

// A value the typed array cannot hold (text in a number or date column, a fraction in a whole
// number column) keeps the column's other values and itself as read.
void TestColumnStore::valueTheTypeCannotHold()
{
    for (FieldType t : {FieldType::Int, FieldType::Double, FieldType::DateTime}) {
        TypedColumn c(t);
        c.put(0, t == FieldType::DateTime ? QVariant(QDateTime(QDate(2025, 3, 15), QTime(8, 0))) : QVariant(7));
        c.put(1, QVariant());
        c.put(2, QStringLiteral("见备注"));
        c.put(3, t == FieldType::Int ? QVariant(2.5) : QVariant(QStringLiteral("另")));
        QVERIFY(c.holdsVariants());
        QCOMPARE(c.get(0), t == FieldType::DateTime ? QVariant(QDateTime(QDate(2025, 3, 15), QTime(8, 0)))
                                                     : t == FieldType::Int ? QVariant(7) : QVariant(7.0));
        QVERIFY(c.get(1).isNull());
        QCOMPARE(c.get(2).toString(), QStringLiteral("见备注"));
        QCOMPARE(c.get(3), t == FieldType::Int ? QVariant(2.5) : QVariant(QStringLiteral("另")));
    }
}

// The cache holds at most its bound: the least recently used page goes, never the page of the
// current row nor a pinned one; with nothing it may drop, it holds more.
void TestColumnStore::pageCacheBound()
{
    QCOMPARE(PageCache::boundFor(200), 81);
    QCOMPARE(PageCache::boundFor(5000), 8);
    PageCache cache(4);
    const int current = 1;                // row 1 is the current row: page 0 stays
    for (int s : {0, 10, 20, 30})
        cache.insert(page(s, 10), current);
    QCOMPARE(cache.size(), 4);
    cache.find(15)->pinned = true;        // page 10 holds a posted change
    QVERIFY(cache.find(25));              // page 20 used again: page 30 is now the oldest
    cache.insert(page(40, 10), current);
    QCOMPARE(cache.size(), 4);
    QCOMPARE(starts(cache, 100), (QList<int>{0, 10, 20, 40}));
    cache.insert(page(50, 10), current);
    QCOMPARE(starts(cache, 100), (QList<int>{0, 10, 40, 50}));
    QCOMPARE(cache.rowsHeld(), 40);
    // a gap between held pages knows both neighbours
    const PageCache::Gap gap = cache.gapAt(33, 100);
    QCOMPARE(gap.start, 20);
    QCOMPARE(gap.end, 40);
    QCOMPARE(gap.before->start, 10);
    QCOMPARE(gap.after->start, 40);
    QCOMPARE(cache.gapAt(95, 100).end, 100);

    PageCache pinned(2);
    for (int s : {0, 5, 10}) {
        pinned.insert(page(s, 5), 0);
        pinned.find(s)->pinned = true;
    }
    pinned.insert(page(15, 5), 0);
    QCOMPARE(pinned.size(), 4);           // only the page just read could go, and it is kept
    pinned.insert(page(20, 5), 0);
    QCOMPARE(starts(pinned, 30), (QList<int>{0, 5, 10, 20}));
}

// A row leaving the list leaves its page; the later pages move up a row and a page left
// empty goes.
void TestColumnStore::pageCacheRemovesRows()
{
    PageCache cache(8);
    cache.insert(page(0, 3), -1);
    cache.insert(page(3, 1), -1);
    cache.insert(page(10, 3), -1);
    cache.removeRow(1, 1);
    QCOMPARE(starts(cache, 20), (QList<int>{0, 2, 9}));
    QCOMPARE(cache.find(1)->rows.get(1, 0).toInt(), 2);
    QCOMPARE(cache.find(1)->values(1, 1).first().toInt(), 2);
    cache.removeRow(2, 1);                // the page of one row goes
    QCOMPARE(starts(cache, 20), (QList<int>{0, 8}));
    QCOMPARE(cache.find(8)->rows.get(0, 0).toInt(), 10);
    QVERIFY(!cache.find(2));
    QCOMPARE(cache.rowsHeld(), 5);
}

QTEST_MAIN(TestColumnStore)
#include "tst_columnstore.moc"
