#include "TestDb.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"
#include <QCryptographicHash>
#include <QtTest>
#include <limits>

// The schema of a database on either back end, made fresh or made at the first version and brought
// up step by step, held against the column table; and what comes back of what was written.
class TestSchema : public QObject {
    Q_OBJECT

    // A schema as the database reports it, never its DDL text; names in lower case. A table's
    // columns read "name type", then "key N" (place in the primary key), "not null", "auto" (numbered
    // by the database) as they apply; a view's columns "name type". Indexes, triggers and, on
    // PostgreSQL, the definitions of views and functions as the database gives them back.
    struct Shape {
        QMap<QString, QStringList> tables;
        QMap<QString, QStringList> views;
        QMap<QString, QString> indexes;
        QMap<QString, QString> triggers;
        QMap<QString, QString> definitions;
    };

    static Shape sqliteShape(QSqlDatabase db)
    {
        Shape s;
        Sql objects(db);
        objects.exec(QStringLiteral("SELECT type, name, lower(tbl_name), sql FROM sqlite_master "
                                    "WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (objects.next()) {
            const QString type = objects.value(0).toString(), name = objects.value(1).toString();
            const QString table = objects.value(2).toString();
            if (type == QLatin1String("trigger")) {
                s.triggers.insert(name.toLower(), table);
                continue;
            }
            if (type != QLatin1String("table") && type != QLatin1String("view"))
                continue;
            // AUTOINCREMENT shows nowhere but in the table's text.
            const bool autoKey = objects.value(3).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
            QStringList columns;
            Sql c(db);
            c.exec(QStringLiteral("SELECT name, type, pk, \"notnull\" FROM pragma_table_info(:t) ORDER BY cid"), {{":t", name}});
            while (c.next()) {
                QString line = c.value(0).toString().toLower() + QLatin1Char(' ') + c.value(1).toString();
                if (type == QLatin1String("table")) {
                    if (c.value(2).toInt() > 0)
                        line += QStringLiteral(" key %1").arg(c.value(2).toInt());
                    if (c.value(3).toInt() != 0)
                        line += QStringLiteral(" not null");
                    if (autoKey && c.value(2).toInt() > 0)
                        line += QStringLiteral(" auto");
                }
                columns << line;
            }
            (type == QLatin1String("table") ? s.tables : s.views).insert(name.toLower(), columns);
            if (type == QLatin1String("view"))
                continue;
            Sql i(db);
            i.exec(QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(:t)"), {{":t", name}});
            while (i.next()) {
                QStringList keys;
                Sql k(db);
                k.exec(QStringLiteral("SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(:i) WHERE key = 1 ORDER BY seqno"),
                       {{":i", i.value(0).toString()}});
                while (k.next()) {
                    QString key = k.value(0).toInt() == -2 ? QStringLiteral("<expression>") : k.value(1).toString().toLower();
                    if (k.value(2).toInt() != 0)
                        key += QStringLiteral(" DESC");
                    if (k.value(3).toString() != QLatin1String("BINARY"))
                        key += QStringLiteral(" COLLATE ") + k.value(3).toString();
                    keys << key;
                }
                s.indexes.insert(i.value(0).toString().toLower(),
                                 QStringLiteral("%1 (%2)%3%4 %5").arg(table, keys.join(QStringLiteral(", ")),
                                     i.value(1).toInt() ? QStringLiteral(" unique") : QString(),
                                     i.value(3).toInt() ? QStringLiteral(" partial") : QString(), i.value(2).toString()));
            }
        }
        return s;
    }

    static Shape postgresShape(QSqlDatabase db)
    {
        Shape s;
        const QString schema = Sql::scalar(QStringLiteral("SELECT current_schema()"), {}, db).toString() + QLatin1Char('.');
        auto local = [&](QString text) { return text.replace(schema, QString()); };
        QMap<QString, int> keyPlace;   // "table.column" -> place in the primary key
        Sql k(db);
        k.exec(QStringLiteral("SELECT lower(k.table_name), lower(k.column_name), k.ordinal_position "
                              "FROM information_schema.table_constraints t JOIN information_schema.key_column_usage k "
                              "ON k.constraint_schema = t.constraint_schema AND k.constraint_name = t.constraint_name "
                              "WHERE t.table_schema = current_schema() AND t.constraint_type = 'PRIMARY KEY'"));
        while (k.next())
            keyPlace.insert(k.value(0).toString() + QLatin1Char('.') + k.value(1).toString(), k.value(2).toInt());
        Sql c(db);
        c.exec(QStringLiteral("SELECT lower(c.table_name), lower(c.column_name), c.data_type, c.character_maximum_length, "
                              "c.numeric_precision, c.numeric_scale, c.datetime_precision, c.is_nullable, c.is_identity, "
                              "t.table_type FROM information_schema.columns c JOIN information_schema.tables t "
                              "ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                              "WHERE c.table_schema = current_schema() ORDER BY c.table_name, c.ordinal_position"));
        while (c.next()) {
            const QString table = c.value(0).toString(), column = c.value(1).toString();
            QString type = c.value(2).toString();
            if (type == QLatin1String("character varying"))
                type = QStringLiteral("varchar(%1)").arg(c.value(3).toInt());
            else if (type == QLatin1String("numeric"))
                type = QStringLiteral("numeric(%1,%2)").arg(c.value(4).toInt()).arg(c.value(5).toInt());
            else if (type == QLatin1String("timestamp without time zone"))
                type = QStringLiteral("timestamp(%1)").arg(c.value(6).toInt());
            QString line = column + QLatin1Char(' ') + type;
            if (c.value(9).toString() == QLatin1String("VIEW")) {
                s.views[table] << line;
                continue;
            }
            if (const int place = keyPlace.value(table + QLatin1Char('.') + column))
                line += QStringLiteral(" key %1").arg(place);
            if (c.value(7).toString() == QLatin1String("NO"))
                line += QStringLiteral(" not null");
            if (c.value(8).toString() == QLatin1String("YES"))
                line += QStringLiteral(" auto");
            s.tables[table] << line;
        }
        Sql i(db);
        i.exec(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema()"));
        while (i.next())
            s.indexes.insert(i.value(0).toString(), local(i.value(1).toString()));
        Sql t(db);
        t.exec(QStringLiteral("SELECT t.tgname, pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid "
                              "WHERE r.relnamespace = current_schema()::regnamespace AND NOT t.tgisinternal"));
        while (t.next())
            s.triggers.insert(t.value(0).toString(), local(t.value(1).toString()));
        Sql d(db);
        d.exec(QStringLiteral("SELECT 'view ' || viewname, definition FROM pg_views WHERE schemaname = current_schema() "
                              "UNION ALL SELECT 'function ' || p.proname, pg_get_functiondef(p.oid) FROM pg_proc p "
                              "WHERE p.pronamespace = current_schema()::regnamespace"));
        while (d.next())
            s.definitions.insert(d.value(0).toString(), local(d.value(1).toString()));
        return s;
    }

    static Shape shape(QSqlDatabase db) { return Db::isPostgres(db) ? postgresShape(db) : sqliteShape(db); }

    // The tables and views of the column table as a database of `version` reports them (all of
    // them for the highest version). SQLite
    // lets a key that is not the row id hold NULL, so a one-column key of another type says NOT
    // NULL; a composite key says it where the column table does.
    static Shape described(bool pg, int version)
    {
        QMap<QString, QList<Schema::Column>> byTable;
        for (const Schema::Column &c : Schema::columns())
            if (c.since <= version)
                byTable[QString::fromLatin1(c.table).toLower()] << c;
        Shape s;
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            QStringList lines;
            int keys = 0;
            for (const Schema::Column &c : it.value())
                keys += c.key() ? 1 : 0;
            int place = 0;
            for (const Schema::Column &c : it.value()) {
                QString line = QString::fromLatin1(c.name).toLower();
                if (c.isView()) {
                    lines << line;
                    continue;
                }
                line += QLatin1Char(' ') + (pg ? Schema::postgresType(c) : Schema::sqliteType(c));
                if (c.key())
                    line += QStringLiteral(" key %1").arg(++place);
                const bool rowId = c.type == Schema::ColumnType::AutoKey || c.type == Schema::ColumnType::Integer;
                if (pg ? !c.nullable() : (c.flags & Schema::NotNull) || (c.key() && keys == 1 && !rowId))
                    line += QStringLiteral(" not null");
                if (c.type == Schema::ColumnType::AutoKey)
                    line += QStringLiteral(" auto");
                lines << line;
            }
            (it.value().first().isView() ? s.views : s.tables).insert(it.key(), lines);
        }
        return s;
    }

    // Where two descriptions part: a text as it is, a list from its first different item.
    static QString difference(const QString &a, const QString &e)
    {
        return QStringLiteral("\n   actual:   ") + a + QStringLiteral("\n   expected: ") + e;
    }
    static QString difference(const QStringList &a, const QStringList &e)
    {
        int i = 0;
        while (i < a.size() && i < e.size() && a.at(i) == e.at(i))
            ++i;
        return QStringLiteral(", column %1:").arg(i + 1)
               + difference(a.mid(i, 3).join(QStringLiteral(", ")), e.mid(i, 3).join(QStringLiteral(", ")));
    }

    template <class T>
    static void compareMaps(const QMap<QString, T> &actual, const QMap<QString, T> &expected, const QString &what)
    {
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(what + QLatin1Char(' ') + it.key() + difference(actual.value(it.key()), it.value())));
    }

    // A database's tables and views against the column table (view columns by name only).
    static void compareWithTable(Shape s, const Shape &expected, const QString &what)
    {
        s.tables.remove(QStringLiteral("schema_version"));   // PostgreSQL's version table
        for (QStringList &columns : s.views)
            for (QString &c : columns)
                c = c.section(QLatin1Char(' '), 0, 0);
        compareMaps(s.tables, expected.tables, what + QStringLiteral(": table"));
        compareMaps(s.views, expected.views, what + QStringLiteral(": view"));
    }

private slots:
    // A fresh database, and one made by the first version's scripts and brought up by the upgrade
    // steps, hold the column table's tables with their columns, declared types and keys, and its
    // views; and the same indexes, views and triggers as each other. The first version holds only
    // what the column table gives version 1 (NextDueDate comes with step 3).
    void schema_data() { TestDb::addBackends(); }
    void schema()
    {
        TESSALY_OPEN_DB(fresh);
        const bool pg = backend == TestDb::Postgres;
        TestDb upgraded(static_cast<TestDb::Backend>(backend), QStringLiteral("first"), TestDb::FirstVersion);
        QVERIFY2(upgraded.ok(), "first-version database could not be made");
        QCOMPARE(Db::schemaVersion(upgraded.db()), 1);
        const Shape first = shape(upgraded.db());
        compareWithTable(first, described(pg, 1), QStringLiteral("first version"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!first.tables.contains(QStringLiteral("nextduedate")));

        Db::upgradeSchema(upgraded.db());
        QCOMPARE(Db::schemaVersion(upgraded.db()), Db::schemaVersion(fresh.db()));
        const Shape current = described(pg, std::numeric_limits<int>::max());
        const Shape made = shape(fresh.db()), brought = shape(upgraded.db());
        QVERIFY(made.tables.size() > 60 && made.views.size() > 10);
        compareWithTable(made, current, QStringLiteral("fresh"));
        compareWithTable(brought, current, QStringLiteral("upgraded"));
        if (QTest::currentTestFailed())
            return;
        compareMaps(brought.tables, made.tables, QStringLiteral("table"));
        compareMaps(brought.views, made.views, QStringLiteral("view"));
        compareMaps(brought.indexes, made.indexes, QStringLiteral("index"));
        compareMaps(brought.triggers, made.triggers, QStringLiteral("trigger"));
        compareMaps(brought.definitions, made.definitions, QStringLiteral("definition of"));
        QVERIFY(made.indexes.size() > 60);
        QVERIFY(made.triggers.contains(QStringLiteral("tr_c_jiandingriqi_nextdue_ins")));
    }

    // What a released version's scripts bring is what existing databases hold: a change to one of
    // its columns needs an upgrade step for them. Write the new column or table with `since` the
    // new step's version; only when a step alters released columns is their fingerprint renewed.
    void releasedVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("fingerprint");
        QTest::newRow("version 1") << 1 << QByteArray("c49ebdb78a209c1818699f9f772bc9b471823314");
        QTest::newRow("version 3") << 3 << QByteArray("3d8c5aa47298968a9fd05771a079d83a5f570381");
    }
    void releasedVersions()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, fingerprint);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const Schema::Column &c : Schema::columns())
            if (c.since == version && !c.isView())
                hash.addData(QStringLiteral("%1 %2 %3 %4 %5\n").arg(QLatin1String(c.table), QLatin1String(c.name),
                    Schema::sqliteType(c), Schema::postgresType(c)).arg(c.flags).toUtf8());
        QVERIFY2(hash.result().toHex() == fingerprint,
                 qPrintable(QStringLiteral("the columns of version %1 changed (fingerprint %2): existing databases keep "
                                           "them as they were, so the change needs an upgrade step (Column::since)")
                                .arg(version).arg(QLatin1String(hash.result().toHex()))));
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
