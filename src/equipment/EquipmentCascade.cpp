#include "equipment/EquipmentCascade.h"
#include "data/Sql.h"

const QStringList &EquipmentCascade::statements()
{
    // Files before the records that own them, accessory calibrations before the accessories.
    static const QStringList statements = {
        QStringLiteral("DELETE FROM JianDingRiQi_File WHERE CatalogID = :CatalogID and FileType = 2"),
        QStringLiteral("DELETE FROM JianDingRiQi_File WHERE (FileType = 1) AND (CatalogID IN (SELECT BianHao FROM C_JianDingRiQi WHERE (SBBH = :SBBH)))"),
        QStringLiteral("DELETE FROM C_JianDingRiQi WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_JieYongJiLv WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_BaoYangJiLu WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_HeChaJiLu WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_SuiJiZiLiao WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_F_JianDingRiQi WHERE FJBH IN (SELECT BianHao FROM C_FuJian WHERE SBBH = :SBBH)"),
        QStringLiteral("DELETE FROM C_FuJian WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_WeiXiuJiLv WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_TingYongJiLv WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM C_BaoFeiJiLv WHERE SBBH = :SBBH"),
        QStringLiteral("DELETE FROM D_YiQiSheBei WHERE BianHao = :SBBH"),
    };
    return statements;
}

void EquipmentCascade::deleteInstrument(int bianHao, QSqlDatabase db)
{
    Transaction t(db);
    if (Db::isPostgres(db)) {
        // One round trip: the statements as parts of one. Each part sees the rows as they were
        // before the statement, so the files of the calibration records and the calibrations of
        // the accessories are found as in the order above.
        const QStringList &all = statements();
        QStringList parts;
        SqlParams params;
        for (int i = 0; i < all.size(); ++i) {
            QString s = all.at(i);
            const QString name = QStringLiteral(":k%1").arg(i);
            s.replace(QLatin1String(":CatalogID"), name).replace(QLatin1String(":SBBH"), name);
            params.push_back({name, bianHao});
            parts << (i + 1 < all.size() ? QStringLiteral("d%1 AS (%2)").arg(i).arg(s) : s);
        }
        const QString last = parts.takeLast();
        Sql::execute(QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + QLatin1Char(' ') + last, params, db);
    } else {
        for (const QString &s : statements()) {
            const QString name = s.contains(QLatin1String(":CatalogID")) ? QStringLiteral(":CatalogID") : QStringLiteral(":SBBH");
            Sql::execute(s, {{name, bianHao}}, db);
        }
    }
    t.commit();
}
