/*
 * Checks a database on SQLite and PostgreSQL in two ways. The first test reads the column list
 * kept in a text file and the columns the database reports, brings both into one form (lower-case
 * table name to ordered column names) and compares them, so an added, missing or moved column
 * fails. The second writes one row of extreme values through Sql, reads it back, and then uses the
 * same row to check date comparisons and nulls. Its later steps change that row in place, so their
 * order matters.
 */
#include "TestDb.h"
#include "data/Sql.h"
#include <QFile>
#include <QSqlRecord>
#include <QtTest>

// The schema of a fresh database on either back end, and what comes back of what was written.
class TestSchema : public QObject {
    Q_OBJECT

    // table (lower case) -> columns in order, from the list kept beside this test
    static QMap<QString, QStringList> expectedColumns()
    {
        QFile f(QStringLiteral(TESSALY_SOURCE_DIR "/tests/data/schema_columns.txt"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("schema_columns.txt missing");
        // The position comes first in each pair so that sorting goes by position, not by name.
        // Positions are numbers: column 10 sorts after column 2, which it would not as text.
        QMap<QString, QList<std::pair<int, QString>>> raw;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> p = line.trimmed().split('\t');
            // The fields are table, column and position, parted by tabs. A line with any other
            // number of fields is skipped, such as the empty piece after the last newline.
            if (p.size() == 3)
                raw[QString::fromUtf8(p[0]).toLower()].append({p[2].toInt(), QString::fromUtf8(p[1]).toLower()});
        }
        QMap<QString, QStringList> out;
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            std::sort(it->begin(), it->end());
            for (const auto &c : *it)
                out[it.key()] << c.second;
        }
        return out;
    }

    // Asks each back end's own catalogue, since neither query works on the other. Views are wanted
    // as well as tables, and names are lowered on both sides so that the case a back end reports
    // makes no difference.
    static QMap<QString, QStringList> actualColumns(QSqlDatabase db)
    {
        QMap<QString, QStringList> out;
        if (Db::isPostgres(db)) {
            Sql q(db);
            q.exec(QStringLiteral("SELECT lower(table_name), lower(column_name) FROM information_schema.columns "
                                  "WHERE table_schema = current_schema() AND table_name <> 'schema_version' "
                                  "ORDER BY table_name, ordinal_position"));
            while (q.next())
                out[q.value(0).toString()] << q.value(1).toString();
            return out;
        }
        Sql t(db);
        t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%'"));
        while (t.next()) {
            const QString name = t.value(0).toString();
            // The outer query is still being stepped through, so the inner one needs its own
            // object; running it on t would drop the remaining table names.
            Sql c(db);
            c.exec(QStringLiteral("PRAGMA table_info(\"") + name + QStringLiteral("\")"));
            while (c.next())
                out[name.toLower()] << c.value(1).toString().toLower();
        }
        return out;
    }

private slots:
    void columns_data() { TestDb::addBackends(); }
    void columns()
    {
        TESSALY_OPEN_DB(db);
        const auto expected = expectedColumns();
        const auto actual = actualColumns(db.db());
        // A list that was read as empty or cut short fails here, before it can be compared with
        // anything.
        QVERIFY(expected.size() > 60);
        // With equal key lists, the loop below covers every table on both sides.
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(actual.value(it.key()), it.value());
    }

    void roundTrip_data() { TestDb::addBackends(); }
    void roundTrip()
    {
        TESSALY_OPEN_DB(db);
        // All 256 byte values, among them zero and those above 127, so that a cut at a zero byte
        // or a text conversion on the way would show.
        QByteArray blob;
        for (int i = 0; i < 256; ++i)
            blob.append(char(i));
        // Each of these characters takes three bytes in UTF-8, so the name is 765 bytes long and a
        // limit counted in bytes would cut it.
        const QString name(255, QChar(0x4EEA));   // 仪 x 255
        const QDate leap(2024, 2, 29);
        Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiMingCheng, JianDingFeiYong, IsNoCheck, Picture, JianDingRiQi, LuRuRiQi) "
                                    "VALUES (1, :n, :m, :b, :p, :d, :t)"),
                     {{":n", name}, {":m", 1234.5678}, {":b", true}, {":p", blob}, {":d", leap},
                      {":t", QDateTime(leap, QTime(23, 59, 59))}});
        Sql q;
        q.exec(QStringLiteral("SELECT SheBeiMingCheng, JianDingFeiYong, IsNoCheck, Picture, JianDingRiQi, LuRuRiQi FROM D_YiQiSheBei"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), name);
        QCOMPARE(q.value(1).toDouble(), 1234.5678);
        QCOMPARE(sqlBool(q.value(2)), true);
        QCOMPARE(q.value(3).toByteArray(), blob);
        // The value was bound as a day without a time and is read as midnight of that day.
        QCOMPARE(sqlDateTime(q.value(4)), QDateTime(leap, QTime(0, 0)));
        QCOMPARE(sqlDateTime(q.value(5)), QDateTime(leap, QTime(23, 59, 59)));

        // A stored day matches a range that starts at that day's midnight, on both back ends.
        auto count = [](const QString &where, const SqlParams &p) {
            return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE ") + where, p).toInt();
        };
        // This depends on the stored form: as plain text, "2024-02-29" would sort before
        // "2024-02-29 00:00:00" and the row would be missed.
        QCOMPARE(count("JianDingRiQi >= :d", {{":d", QDateTime(leap, QTime(0, 0))}}), 1);
        QCOMPARE(count("JianDingRiQi >= :d", {{":d", leap}}), 1);
        QCOMPARE(count("JianDingRiQi >= :d", {{":d", leap.addDays(1)}}), 0);
        // Whole-day range: 23:59:59 of the end day is in, midnight of the next day is not.
        QCOMPARE(count("LuRuRiQi >= :a AND LuRuRiQi < :b", {{":a", leap}, {":b", leap.addDays(1)}}), 1);
        // No WHERE is needed, as the table holds just the one row. It moves from 23:59:59 on 29
        // February to 00:00:00 on 1 March, one second over the open end of the range.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET LuRuRiQi = :t"), {{":t", QDateTime(leap.addDays(1), QTime(0, 0))}});
        QCOMPARE(count("LuRuRiQi >= :a AND LuRuRiQi < :b", {{":a", leap}, {":b", leap.addDays(1)}}), 0);

        // NULLs stay NULL.
        Sql::execute(QStringLiteral("UPDATE D_YiQiSheBei SET JianDingRiQi = :d, Picture = :p"),
                     {{":d", QVariant(QMetaType(QMetaType::QDate))}, {":p", QVariant(QMetaType(QMetaType::QByteArray))}});
        // Both columns held values until this update, so a count of 1 shows that the nulls
        // replaced them.
        QCOMPARE(count("JianDingRiQi IS NULL AND Picture IS NULL", {}), 1);
    }
};

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
