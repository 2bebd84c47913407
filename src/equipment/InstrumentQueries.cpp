#include "equipment/InstrumentQueries.h"
#include "data/Db.h"
#include <QStringList>

namespace InstrumentQueries {

namespace {
const char *const LatestSelect =
    "c.JianDingRiQi AS Cal_JianDingRiQi, c.JianDingDanWei AS Cal_JianDingDanWei, "
    "c.JianDingJieGuo AS Cal_JianDingJieGuo, c.JianDingJieLun AS Cal_JianDingJieLun, c.JianDingRen AS Cal_JianDingRen, "
    "u.JieYongBuMen AS Cal_JieYongBuMen, l.LingYongRiQi AS Cal_JieYongRiQi, u.JieYongRen AS Cal_JieYongRen, "
    "u.JieYongLinkmanTel AS Cal_JieYongLinkmanTel, substr(d.BeiZhu, 1, 50) AS BeiZhuCut "
    "FROM D_YiQiSheBei d ";
}

// Every join seeks from the listed instrument's row by index: the latest calibration key by
// (SBBH, BianHao), the latest line with a registration by (SheBeiBianHao, ChuRuKuJiLuID), which is
// shown only while not returned. Nothing is read for instruments that are not listed.
QString LatestJoinSqlite()
{
    return QStringLiteral(
        "LEFT JOIN C_JianDingRiQi c ON c.BianHao = (SELECT MAX(c2.BianHao) FROM C_JianDingRiQi c2 WHERE c2.SBBH = d.BianHao) "
        "LEFT JOIN C_ChuRuKuJiLu l ON l.ChuRuKuJiLuID = (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 "
        "INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID WHERE l2.SheBeiBianHao = d.BianHao) "
        "AND l.GuiHuanRiQi IS NULL "
        "LEFT JOIN D_ChuRuKuDengJi u ON u.ChuRuKuDengJiID = l.ChuRuKuDengJiID ");
}

// PostgreSQL would hash the whole calibration table for a join on a subquery's key; a lateral
// top-1 per instrument keeps both to index seeks.
QString LatestJoinPostgres()
{
    return QStringLiteral(
        "LEFT JOIN LATERAL (SELECT c2.JianDingRiQi, c2.JianDingDanWei, c2.JianDingJieGuo, c2.JianDingJieLun, c2.JianDingRen "
        "FROM C_JianDingRiQi c2 WHERE c2.SBBH = d.BianHao ORDER BY c2.BianHao DESC LIMIT 1) c ON true "
        "LEFT JOIN LATERAL (SELECT l2.LingYongRiQi, l2.GuiHuanRiQi, l2.ChuRuKuDengJiID "
        "FROM C_ChuRuKuJiLu l2 INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID "
        "WHERE l2.SheBeiBianHao = d.BianHao ORDER BY l2.ChuRuKuJiLuID DESC LIMIT 1) l ON l.GuiHuanRiQi IS NULL "
        "LEFT JOIN D_ChuRuKuDengJi u ON u.ChuRuKuDengJiID = l.ChuRuKuDengJiID ");
}

}

namespace {
// The ids are integers of the tree, formatted here; no text reaches the statement.
QString categoryList(const QList<int> &ids)
{
    QStringList in;
    for (int id : ids)
        in << QString::number(id);
    if (in.isEmpty())
        in << QStringLiteral("0");
    return in.join(QLatin1Char(','));
}
}

QString EquipmentListRowSql(const QList<int> &ids)
{
    QStringList cols;
    for (const char *c : InstrumentQueries::ListColumns)
        cols << QStringLiteral("d.") + QLatin1String(c);
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM D_YiQiSheBei d WHERE d.CatalogID IN (")
           + categoryList(ids) + QLatin1Char(')');
}

QString EquipmentListSql(const QList<int> &ids)
{
    using namespace InstrumentQueries;
    QString cols;
    for (const char *c : ListColumns)
        cols += QStringLiteral("d.") + QLatin1String(c) + QStringLiteral(", ");
    const QString join = Db::isPostgres() ? LatestJoinPostgres() : LatestJoinSqlite();
    return QStringLiteral("SELECT ") + cols + QLatin1String(LatestSelect) + join + QStringLiteral("WHERE d.CatalogID IN (")
           + categoryList(ids) + QLatin1Char(')');
}
