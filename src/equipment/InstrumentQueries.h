#pragma once
#include <QList>
#include <QString>

// The instrument register's list SQL, without widgets: the list page's columns, the latest
// calibration and open use line read with each listed instrument, per back end.
namespace InstrumentQueries {

// The columns of the list: what the grid shows, the key, the category and the yes/no behind 计量.
inline constexpr const char *ListColumns[] = {
    "BianHao", "CatalogID", "JiLiang", "SheBeiBianHao", "GuZiBianHao", "SheBeiMingCheng", "SheBeiPinPai",
    "ChuChangBianHao", "XingHaoGuiGe", "JingDu", "SheBeiDengJi", "ShengChanRiQi", "DanJia", "GouRuRiQi",
    "ShengChanChangJia", "SheBeiZhuangTai", "ZheJiuNianXian", "PeiShuDanWei", "CunFanWeiZi", "JianDingYaoQiu",
    "JianDingZhouQi"};

// The latest calibration record and the latest use line of each listed instrument, read with the
// list: the highest key, and only a line that is not returned yet (as the view of the lines has it,
// a line counts only with its registration).
inline constexpr const char *LatestColumns[] = {"Cal_JianDingRiQi", "Cal_JianDingDanWei", "Cal_JianDingJieGuo",
                                                "Cal_JianDingJieLun", "Cal_JianDingRen", "Cal_JieYongBuMen",
                                                "Cal_JieYongRiQi", "Cal_JieYongRen", "Cal_JieYongLinkmanTel"};

// The joins behind LatestColumns (instrument d; calibration c, line l, registration u).
QString LatestJoinSqlite();
QString LatestJoinPostgres();

}

// The list's SELECT for instruments filed under these categories (without ORDER BY), for the
// back end of the main connection.
QString EquipmentListSql(const QList<int> &catalogIds);
// The same rows without the latest records: a long list is counted and located through it.
QString EquipmentListRowSql(const QList<int> &catalogIds);
