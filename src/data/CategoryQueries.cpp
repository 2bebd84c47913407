#include "data/CategoryQueries.h"
#include <QRegularExpression>

namespace CategoryQueries {

ColumnInfo columnInfo(QSqlDatabase db, const QString &table, const QString &column)
{
    ColumnInfo info;
    Sql q(db);
    if (Db::isPostgres(db)) {
        q.exec(QStringLiteral("SELECT data_type, character_maximum_length FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND table_name = :t AND column_name = :c"),
               {{QStringLiteral(":t"), table.toLower()}, {QStringLiteral(":c"), column.toLower()}});
        if (q.next()) {
            const QString type = q.value(0).toString().toLower();
            info.text = type.contains(QLatin1String("char")) || type == QLatin1String("text");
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
            const QRegularExpressionMatch m = size.match(type);
            if (info.text && m.hasMatch())
                info.length = m.captured(1).toInt();
        }
    }
    return info;
}


}
