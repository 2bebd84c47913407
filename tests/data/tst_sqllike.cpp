/*
 * Fills a small table with texts chosen to collide under case folding or wildcards, then searches
 * it with the condition and pattern that SqlLike builds. The data function pairs a typed text with
 * the ids it must find, once for SQLite and once for PostgreSQL. The test body compares the result
 * with those ids and, on SQLite or for the locale-dependent rows, also with a plain LOWER() search
 * used as a yardstick.
 */
#include "data/Sql.h"
#include "data/SqlLike.h"
#include "support/TestDb.h"
#include <QtTest>

// The contains search of the lists and choosers: which stored texts a typed text finds.
class TestSqlLike : public QObject {
    Q_OBJECT

    // Stored texts by id; id 9 holds NULL.
    static void fillTexts(const TestDb &db)
    {
        Sql::execute(db.backend() == TestDb::Postgres ? QStringLiteral("CREATE TABLE T_Like (ID integer PRIMARY KEY, T varchar(50))")
                                                      : QStringLiteral("CREATE TABLE T_Like (ID INTEGER PRIMARY KEY, T VARCHAR(50))"));
        // Ids 10 to 15 come in pairs that expose a special character not taken literally: an
        // unescaped "50%" would also find 11, "a_b" would also find 13, and a swallowed "!" would
        // make "x!y" find 15 instead of 14.
        const QList<std::pair<int, QVariant>> rows{
            {1, QStringLiteral("Abc-DEF")}, {2, QStringLiteral("abc-def")}, {3, QStringLiteral("万用表")},
            {4, QStringLiteral("数字万用表X")}, {5, QStringLiteral("ＡＢＣ")}, {6, QStringLiteral("ａｂｃ")},
            {7, QStringLiteral("Äpfel")}, {8, QStringLiteral("äpfel")}, {9, QVariant(QMetaType(QMetaType::QString))},
            {10, QStringLiteral("50%off")}, {11, QStringLiteral("50 off")}, {12, QStringLiteral("a_b")},
            {13, QStringLiteral("axb")}, {14, QStringLiteral("x!y")}, {15, QStringLiteral("xy")}};
        for (const auto &[id, text] : rows)
            Sql::execute(QStringLiteral("INSERT INTO T_Like (ID, T) VALUES (:id, :t)"), {{QStringLiteral(":id"), id}, {QStringLiteral(":t"), text}});
    }

    // The condition is pasted into the SQL and must use the placeholder :p, the one name bound
    // here. ORDER BY makes the ids comparable with a list written in ascending order.
    static QList<int> found(const QString &condition, const QString &typed)
    {
        Sql q;
        q.exec(QStringLiteral("SELECT ID FROM T_Like WHERE ") + condition + QStringLiteral(" ORDER BY ID"),
               {{QStringLiteral(":p"), SqlLike::containsPattern(typed)}});
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

private slots:
    void containsSearch_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("sqliteOnly");   // letters beyond ASCII: folded per the server's locale on PostgreSQL
        const QList<int> everyText{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const char *be = b == TestDb::Postgres ? "postgres" : "sqlite";
            auto row = [&](const char *name, const QString &typed, const QList<int> &expected, bool sqliteOnly = false) {
                QTest::addRow("%s: %s", be, name) << b << typed << expected << sqliteOnly;
            };
            row("lower case ASCII", QStringLiteral("abc"), {1, 2});
            row("upper case ASCII", QStringLiteral("ABC-d"), {1, 2});
            row("CJK", QStringLiteral("万用表"), {3, 4});
            // The x folds to the stored X of id 4; id 3 ends at 表 and drops out.
            row("CJK and ASCII case", QStringLiteral("用表x"), {4});
            row("percent literal", QStringLiteral("50%"), {10});
            row("underscore literal", QStringLiteral("a_b"), {12});
            row("escape character literal", QStringLiteral("x!y"), {14});
            // NULL LIKE any pattern yields NULL, not true, so id 9 stays out even for a pattern
            // that fits every text.
            row("empty: every text, no NULL", QString(), everyText);
            row("full-width upper", QStringLiteral("ＡＢＣ"), {5}, true);
            row("full-width lower", QStringLiteral("ａｂｃ"), {6}, true);
            row("Latin-1 upper", QStringLiteral("Äp"), {7}, true);
        }
    }

    // The condition finds the rows the folding of both sides found before; on SQLite LIKE
    // ignores the case of ASCII letters exactly as far as lower() folds, and no further.
    void containsSearch()
    {
        TESSALY_OPEN_DB(db);
        QFETCH(QString, typed);
        QFETCH(QList<int>, expected);
        QFETCH(bool, sqliteOnly);
        fillTexts(db);
        const QString condition = SqlLike::likeCondition(QStringLiteral("T"), QStringLiteral(":p"));
        // Both sides are lowered by the database itself, so this shows what its own folding finds.
        // The escape character has to be the one containsPattern puts before wildcards.
        const QString folded = QStringLiteral("LOWER(T) LIKE LOWER(:p) ESCAPE '!'");
        if (db.backend() == TestDb::Sqlite) {
            QVERIFY(!condition.contains(QLatin1String("LOWER")));
            QCOMPARE(found(condition, typed), found(folded, typed));
        } else if (sqliteOnly) {
            // Whether ＡＢＣ also finds ａｂｃ depends on the server's locale, so only agreement with
            // the folded search is checked and the fixed ids are skipped.
            QCOMPARE(found(condition, typed), found(folded, typed));
            return;
        }
        QCOMPARE(found(condition, typed), expected);
    }
};

QTEST_GUILESS_MAIN(TestSqlLike)
#include "tst_sqllike.moc"
