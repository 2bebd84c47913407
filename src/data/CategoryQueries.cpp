#include "data/CategoryQueries.h"
#include <QRegularExpression>

namespace CategoryQueries {

ColumnInfo columnInfo(QSqlDatabase db, const QString &table, const QString &column)
{
    ColumnInfo info;
    Sql q(db);
    if (Db::isPostgres(db)) {
        // From the catalog, as information_schema gives them, without planning its views.
        q.exec(QStringLiteral("SELECT format_type(a.atttypid, NULL), "
                              "CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod > 0 THEN a.atttypmod - 4 END "
                              "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                              "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = :t "
                              "AND c.relkind IN ('r', 'v', 'm', 'f', 'p') AND a.attname = :c AND a.attnum > 0 AND NOT a.attisdropped"),
               {{QStringLiteral(":t"), table.toLower()}, {QStringLiteral(":c"), column.toLower()}});
        if (q.next()) {
            const QString type = q.value(0).toString().toLower();
            info.text = type.contains(QLatin1String("char")) || type == QLatin1String("text");
            // atttypmod is the declared length plus 4, so varchar(50) is held as 54 and gives 50.
            // Without a declared length the query returns NULL, which toInt turns into 0,
            // unlimited.
            info.length = q.value(1).toInt();
        }
    } else {
        q.exec(QStringLiteral("SELECT type FROM pragma_table_info(:t) WHERE lower(name) = lower(:c)"),
               {{QStringLiteral(":t"), table}, {QStringLiteral(":c"), column}});
        if (q.next()) {
            // SQLite's own affinity rule for text columns.
            const QString type = q.value(0).toString().toUpper();
            info.text = type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
                        || type.contains(QLatin1String("TEXT"));
            static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
            // VARCHAR(50) gives 50 and plain TEXT keeps 0. Two numbers, as in DECIMAL(10,2), do
            // not match.
            const QRegularExpressionMatch m = size.match(type);
            if (info.text && m.hasMatch())
                info.length = m.captured(1).toInt();
        }
    }
    return info;
}


}
