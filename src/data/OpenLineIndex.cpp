/*
 * Creates the partial index on demand, and reports through a bool whether the caller can leave the
 * matter alone. ensure() asks present() first, then looks for instruments with more than one open
 * row, and issues CREATE only when there are none. Anything thrown on the way is logged and
 * becomes false.
 */
#include "data/OpenLineIndex.h"
#include "data/Sql.h"
#include <QStringList>

namespace OpenLineIndex {

bool present(QSqlDatabase db)
{
    const QString name = QString::fromLatin1(Name);
    // PostgreSQL folds the unquoted name of CREATE INDEX to lower case, SQLite keeps its spelling,
    // so each catalogue is asked for its own form.
    if (Db::dialect(db) == Dialect::Postgres)
        return Sql::scalar(QStringLiteral("SELECT to_regclass(:n) IS NOT NULL"), {{QStringLiteral(":n"), name.toLower()}}, db)
            .toBool();
    return Sql::scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :n"),
                       {{QStringLiteral(":n"), name}}, db)
        .isValid();
}

bool ensure(QSqlDatabase db)
{
    try {
        // True means nothing is left to do, which includes a database without the table.
        if (!Db::isKnownTable(QStringLiteral("C_ChuRuKuJiLu"), db) || present(db))
            return true;
        Sql q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT SheBeiBianHao, COUNT(*) FROM C_ChuRuKuJiLu WHERE YiQiZhuangTai = 0 "
                              "AND SheBeiBianHao IS NOT NULL GROUP BY SheBeiBianHao HAVING COUNT(*) > 1 ORDER BY SheBeiBianHao"));
        QStringList pairs;
        while (q.next())
            pairs << QStringLiteral("%1（%2 条）").arg(q.value(0).toString(), q.value(1).toString());
        if (!pairs.isEmpty()) {
            // With 130 pairs, 100 are logged one by one and a last line reports the other 30.
            constexpr int MaxLines = 100;
            for (int i = 0; i < pairs.size() && i < MaxLines; ++i)
                Db::log(QStringLiteral("仪器设备有多条未归还的出库记录，唯一索引暂不建立：") + pairs.at(i));
            if (pairs.size() > MaxLines)
                Db::log(QStringLiteral("有多条未归还出库记录的仪器设备还有 %1 台").arg(pairs.size() - MaxLines));
            return false;
        }
        Sql::execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + QLatin1String(Name)
                         + QStringLiteral(" ON C_ChuRuKuJiLu (SheBeiBianHao) WHERE YiQiZhuangTai = 0"),
                     {}, db);
        return true;
    } catch (const std::exception &e) {
        Db::log(QStringLiteral("出库记录唯一索引未能建立：") + QString::fromUtf8(e.what()));
        return false;
    }
}

}
