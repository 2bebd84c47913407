/*
 * Deletes an instrument by running a fixed list of SQL statements in one transaction. Dependent
 * rows go before the rows their subqueries look up, so the order of the list matters.
 */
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
    // An exception from a statement leaves this scope before commit(), so the deletes already done
    // do not stay.
    Transaction t(db);
    for (const QString &s : statements()) {
        // Both names receive the same instrument key. The colon in the test matters: the second
        // statement contains "CatalogID IN" but not ":CatalogID", so it is correctly given :SBBH.
        const QString name = s.contains(QLatin1String(":CatalogID")) ? QStringLiteral(":CatalogID") : QStringLiteral(":SBBH");
        Sql::execute(s, {{name, bianHao}}, db);
    }
    t.commit();
}
