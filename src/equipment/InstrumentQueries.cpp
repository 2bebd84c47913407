/*
 * Supplies the register's SQL and reads its lookups, its categories and the latest records of an
 * instrument. The list statement joins the latest calibration and the open use to each instrument;
 * latestUse() and latestCalibration() answer the same question for one key, and latestBoxes()
 * turns their results into box texts and list values. The rule of what is latest therefore stands
 * in the SQLite joins, in the PostgreSQL joins and in these readers, and a change has to be made
 * in all of them. Column names come from the functions at the top, so statements and callers share
 * one list.
 */
#include "equipment/InstrumentQueries.h"
#include "core/DateRules.h"
#include "equipment/LoanLines.h"
#include <QDateTime>

namespace InstrumentQueries {

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *c : list)
        out << QLatin1String(c);
    return out;
}

// Latest means the highest key, not the latest date; a use line counts only with its
// registration, as the view of the lines has it, and shows only while not returned.
const char *const LatestSelect =
    "c.JianDingRiQi AS Cal_JianDingRiQi, c.JianDingDanWei AS Cal_JianDingDanWei, "
    "c.JianDingJieGuo AS Cal_JianDingJieGuo, c.JianDingJieLun AS Cal_JianDingJieLun, c.JianDingRen AS Cal_JianDingRen, "
    "u.JieYongBuMen AS Cal_JieYongBuMen, l.LingYongRiQi AS Cal_JieYongRiQi, u.JieYongRen AS Cal_JieYongRen, "
    "u.JieYongLinkmanTel AS Cal_JieYongLinkmanTel, substr(d.BeiZhu, 1, 50) AS BeiZhuCut "
    "FROM D_YiQiSheBei d ";
// Every join seeks from the listed instrument's row by index: the latest calibration key by
// (SBBH, BianHao), the latest line with a registration by (SheBeiBianHao, ChuRuKuJiLuID), shown
// only while out (state 0: LoanLines::openCondition). Nothing is read for instruments that are not listed.
const char *const LatestJoinSqlite =
    "LEFT JOIN C_JianDingRiQi c ON c.BianHao = (SELECT MAX(c2.BianHao) FROM C_JianDingRiQi c2 WHERE c2.SBBH = d.BianHao) "
    "LEFT JOIN C_ChuRuKuJiLu l ON l.ChuRuKuJiLuID = (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 "
    "INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID WHERE l2.SheBeiBianHao = d.BianHao) "
    "AND l.YiQiZhuangTai = 0 "
    "LEFT JOIN D_ChuRuKuDengJi u ON u.ChuRuKuDengJiID = l.ChuRuKuDengJiID ";
// PostgreSQL would hash the whole calibration table for a join on a subquery's key; a lateral
// top-1 per instrument keeps both to index seeks.
const char *const LatestJoinPostgres =
    "LEFT JOIN LATERAL (SELECT c2.JianDingRiQi, c2.JianDingDanWei, c2.JianDingJieGuo, c2.JianDingJieLun, c2.JianDingRen "
    "FROM C_JianDingRiQi c2 WHERE c2.SBBH = d.BianHao ORDER BY c2.BianHao DESC LIMIT 1) c ON true "
    "LEFT JOIN LATERAL (SELECT l2.LingYongRiQi, l2.YiQiZhuangTai, l2.ChuRuKuDengJiID "
    "FROM C_ChuRuKuJiLu l2 INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID "
    "WHERE l2.SheBeiBianHao = d.BianHao ORDER BY l2.ChuRuKuJiLuID DESC LIMIT 1) l ON l.YiQiZhuangTai = 0 "
    "LEFT JOIN D_ChuRuKuDengJi u ON u.ChuRuKuDengJiID = l.ChuRuKuDengJiID ";

}

// The instrument's own columns in the list, in the order in which listSql() and listRowSql()
// select them. What comes from other tables is in latestColumns().
QStringList listColumns()
{
    static const QStringList c = names(
        {"BianHao", "CatalogID", "JiLiang", "SheBeiBianHao", "GuZiBianHao", "SheBeiMingCheng", "SheBeiPinPai",
         "ChuChangBianHao", "XingHaoGuiGe", "JingDu", "SheBeiDengJi", "ShengChanRiQi", "DanJia", "GouRuRiQi",
         "ShengChanChangJia", "SheBeiZhuangTai", "ZheJiuNianXian", "PeiShuDanWei", "CunFanWeiZi", "JianDingYaoQiu",
         "JianDingZhouQi"});
    return c;
}

// The aliases that LatestSelect gives to the joined values; a name changed on one side has to
// change on the other. BeiZhuCut is not among them, since it comes from the instrument row itself.
QStringList latestColumns()
{
    static const QStringList c = names({"Cal_JianDingRiQi", "Cal_JianDingDanWei", "Cal_JianDingJieGuo",
                                        "Cal_JianDingJieLun", "Cal_JianDingRen", "Cal_JieYongBuMen",
                                        "Cal_JieYongRiQi", "Cal_JieYongRen", "Cal_JieYongLinkmanTel"});
    return c;
}

// What recordSql() reads for one instrument. BeiZhu comes whole here, while the list holds only
// its first 50 characters.
QStringList recordColumns()
{
    static const QStringList c = names(
        {"BianHao", "CatalogID", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "LiangCheng", "JingDu", "JiLiang",
         "ShengChanRiQi", "ShengChanChangJia", "ChuChangBianHao", "GouRuRiQi", "DanJia", "ShuLiang", "QiYouRiQi",
         "ShiYouBuMen", "JiLiangLeiBie", "JianDingZhouQi", "JianDingRiQi", "ZeRenRen", "JianDingDanWei",
         "SheBeiZhuangTai", "JiBie", "LuRuYuan", "LuRuRiQi", "XiaCiJianDingRiQi", "JianDingFeiYong", "BaoGuanRen",
         "JieYongRen", "JieYongRiQi", "IsNoInfoCar", "SuoYongWeiZhi", "ZhiXingRiQi", "SheBeiWuCha", "JianDingJieLun",
         "CunFanWeiZi", "JianKangZhuangKuang", "JingXiaoShang", "JingXiaoShangTel", "ChuChangRiQiStr", "GouMaiRiQiStr",
         "QiYouRiQiStr", "GuZiBianHao", "SheBeiPinPai", "SheBeiDengJi", "PeiShuDanWei", "IsNoCheck", "ZheJiuNianXian",
         "BaoYangZhouQi", "BaoYangFangShi", "HeChaZhouQi", "JianDingYaoQiu", "BeiZhu"});
    return c;
}

// A subset of recordColumns(). InstrumentInput derives XiaCiJianDingRiQi from the calibration date
// and stamps LuRuYuan, LuRuRiQi and IsNoCheck on a new record.
QStringList fixedRecordColumns()
{
    static const QStringList c = names({"BianHao", "XiaCiJianDingRiQi", "LuRuYuan", "LuRuRiQi", "IsNoCheck"});
    return c;
}

// Each name is also in listColumns(); the joined Cal_ columns are left out, so sorting relies on
// the instrument's own row alone.
QStringList sortableColumns()
{
    static const QStringList c = names({"SheBeiBianHao", "SheBeiMingCheng", "ChuChangBianHao", "XingHaoGuiGe", "JingDu",
                                        "ShengChanRiQi", "DanJia", "GouRuRiQi", "ShengChanChangJia", "CunFanWeiZi",
                                        "JianDingZhouQi"});
    return c;
}

// The names as an ORDER BY on listSql() needs them: SheBeiBianHao becomes d.SheBeiBianHao. The
// prefix matters, because C_ChuRuKuJiLu in the SQLite join has a column of that name too.
QStringList sortWhitelist()
{
    QStringList out;
    for (const QString &c : sortableColumns())
        out << QStringLiteral("d.") + c;
    return out;
}

namespace {
// The ids are integers of the tree, formatted here; no text reaches the statement.
QString idList(const QList<int> &ids)
{
    QStringList in;
    for (int id : ids)
        in << QString::number(id);
    // IN () is an error in PostgreSQL. An empty list becomes IN (0), which selects only
    // instruments whose CatalogID is 0; the ids 3 and 7 give IN (3,7).
    if (in.isEmpty())
        in << QStringLiteral("0");
    return in.join(QLatin1Char(','));
}
}

// One row for each instrument of the categories, since both joins add at most one calibration and
// one use line. There is no ORDER BY, so the order of the rows is open until the caller adds one.
QString listSql(const QList<int> &ids)
{
    QString cols;
    // The comma after the last column is needed here, because LatestSelect goes on with more
    // columns.
    for (const QString &c : listColumns())
        cols += QStringLiteral("d.") + c + QStringLiteral(", ");
    // Both texts give the same columns under the aliases c, l and u, which LatestSelect relies on;
    // they differ only in how they reach the latest row.
    const char *join = Db::isPostgres() ? LatestJoinPostgres : LatestJoinSqlite;
    return QStringLiteral("SELECT ") + cols + QLatin1String(LatestSelect) + QLatin1String(join)
           + QStringLiteral("WHERE d.CatalogID IN (") + idList(ids) + QLatin1Char(')');
}

// The list's rows without the joins: the same instruments and leading columns as listSql(), but
// neither the Cal_ columns nor BeiZhuCut.
QString listRowSql(const QList<int> &ids)
{
    QStringList cols;
    for (const QString &c : listColumns())
        cols << QStringLiteral("d.") + c;
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM D_YiQiSheBei d WHERE d.CatalogID IN (")
           + idList(ids) + QLatin1Char(')');
}

QString recordSql()
{
    return QStringLiteral("SELECT ") + recordColumns().join(QStringLiteral(", "))
           + QStringLiteral(" FROM D_YiQiSheBei WHERE BianHao = :BianHao");
}

// Each entry has a name, the statement that fills it, the record field it serves and whether a key
// is stored in place of the text. The table is converted once, on the first call.
const QVector<Lookup> &lookups()
{
    static const QVector<Lookup> list = [] {
        struct Def {
            const char *name, *sql, *column;
            bool keyed;
        };
        const Def defs[] = {
            {"ADOD_Lookup_SBMC", "SELECT SheBeiMingCheng FROM J_SheBeiMingCheng ORDER BY BianHao", "SheBeiMingCheng", false},
            {"ADOD_SBZT", "SELECT SheBeiZhuangTai FROM J_SheBeiZhuangTai ORDER BY BianHao", "SheBeiZhuangTai", false},
            {"ADOD_UseDeparment", "SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao", "ShiYouBuMen", false},
            {"ADOD_JLLB", "SELECT BianHao, JiLiangLeiBie FROM J_JiLiangLeiBie ORDER BY BianHao", "JiLiangLeiBie", true},
            {"ADOD_Lookup_JDDW", "SELECT MingCheng FROM J_JianDingDanWei ORDER BY BianHao", "JianDingDanWei", false},
            {"DSet_JieYongRen", "SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao", "JieYongRen", false},
            {"DSet_ChangJia", "SELECT sname FROM J_ChangJia ORDER BY sname", "ShengChanChangJia", false},
            {"DSet_YiQiType", "SELECT ID, ParentID, Name FROM J_YiQiType ORDER BY ID", "CatalogID", true},
            {"DSet_JingXiaoShang", "SELECT sname FROM J_JingXiaoShang ORDER BY sname", "JingXiaoShang", false},
            {"DSet_SuoYongWeiZhi", "SELECT SuoYongWeiZhi FROM J_SuoYongWeiZhi ORDER BY BianHao", "SuoYongWeiZhi", false},
            {"DSet_SheBeiPinPai", "SELECT SheBeiPinPai FROM J_SheBeiPinPai ORDER BY BianHao", "SheBeiPinPai", false},
            {"DSet_SheBeiDengJi", "SELECT SheBeiDengJi FROM J_SheBeiDengJi ORDER BY BianHao", "SheBeiDengJi", false},
            {"DSet_SheBeiJingDu", "SELECT SheBeiJingDu FROM J_SheBeiJingDu ORDER BY BianHao", "JingDu", false},
            {"DSet_PeiShuDanWei", "SELECT PeiShuDanWei FROM J_PeiShuDanWei ORDER BY BianHao", "PeiShuDanWei", false},
            {"DSet_BaoYangFangShi", "SELECT BaoYangFangShi FROM J_BaoYangFangShi ORDER BY BianHao", "BaoYangFangShi", false},
            {"DSet_JianDingYaoQiu", "SELECT JianDingYaoQiu FROM J_JianDingYaoQiu ORDER BY BianHao", "JianDingYaoQiu", false},
            // Storage places: the box is typed text; the chooser keeps its own list.
            {"DSet_FangZhiDiDian", nullptr, nullptr, false},
            // Older categories and the metrology captions: no column of this window shows them.
            {"ADOD_YQLB", nullptr, nullptr, false},
            {"ADOD_JL", nullptr, nullptr, false},
        };
        QVector<Lookup> out;
        // A null statement or column becomes an empty string, and readLookup() takes an empty
        // statement as nothing to read.
        for (const Def &d : defs)
            out.push_back({QLatin1String(d.name), d.sql ? QString::fromLatin1(d.sql) : QString(),
                           d.column ? QString::fromLatin1(d.column) : QString(), d.keyed});
        return out;
    }();
    return list;
}

// Pairs of the value to store and the text to show, in the order of the statement.
QList<QPair<QVariant, QString>> readLookup(const Lookup &l)
{
    QList<QPair<QVariant, QString>> out;
    if (l.sql.isEmpty())
        return out;
    Sql q;
    // Has to come before exec() to take effect. The rows are read once from first to last, so the
    // driver need not keep them.
    q.setForwardOnly(true);
    q.exec(l.sql);
    while (q.next()) {
        // ADOD_JLLB is keyed: the field stores BianHao and shows JiLiangLeiBie. Without a key the
        // text is itself the stored value and so fills both halves.
        if (l.keyed) {
            out.append({q.value(0), q.value(1).toString()});
        } else {
            const QString t = q.value(0).toString();
            // NULL reads as an empty text too, so both are left out of the choices.
            if (!t.isEmpty())
                out.append({t, t});
        }
    }
    return out;
}

// The category tree as flat rows in the order of ID. A child can come before its parent, so
// whoever builds the tree cannot count on the parent being there already.
QVector<CategoryRow> categoryRows()
{
    QVector<CategoryRow> out;
    Sql q;
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID, ParentID, Name FROM J_YiQiType ORDER BY ID"));
    while (q.next()) {
        const QVariant id = q.value(0);
        // 0 stands for the root, so a row with that ID, or with none, cannot be a category of its
        // own.
        if (id.isNull() || id.toInt() == 0)
            continue;
        // A category without a parent gets 0 and so hangs directly under the root.
        out.push_back({id.toInt(), q.value(1).isNull() ? 0 : q.value(1).toInt(), q.value(2).toString()});
    }
    return out;
}

QString categoryLookupSql()
{
    return QStringLiteral("SELECT ID, Name FROM J_YiQiType");
}

LatestUse latestUse(int key)
{
    LatestUse u;
    Sql q;
    // The inner join inside MAX passes over lines without a registration, so such a line cannot
    // hide an older one that has its own.
    q.exec(QStringLiteral("SELECT l.LingYongRiQi, l.YiQiZhuangTai, r.JieYongBuMen, r.JieYongRen, r.JieYongLinkmanTel "
                          "FROM C_ChuRuKuJiLu l INNER JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID "
                          "WHERE l.ChuRuKuJiLuID = (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 "
                          "INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID "
                          "WHERE l2.SheBeiBianHao = :SBBH)"),
           {{QStringLiteral(":SBBH"), key}});
    // Out by the state rule of the lines (LoanLines), as the list's joins have it.
    if (q.next() && !q.value(1).isNull() && q.value(1).toInt() == LoanLines::Out) {
        // Reached only for a line that is out. A NULL state is ruled out first because toInt()
        // would turn it into 0, the state of a line that is out.
        u.open = true;
        u.date = q.value(0);
        u.department = q.value(2);
        u.person = q.value(3);
        u.phone = q.value(4);
    }
    return u;
}

// The record entered last wins, whatever its date: key 41 is taken even when key 40 has the later
// JianDingRiQi. Without any record MAX gives NULL, which equals nothing, and found stays false.
LatestCalibration latestCalibration(int key)
{
    LatestCalibration c;
    Sql q;
    q.exec(QStringLiteral("SELECT JianDingRiQi, JianDingDanWei, JianDingJieGuo, JianDingJieLun, JianDingRen FROM C_JianDingRiQi "
                          "WHERE BianHao = (SELECT MAX(BianHao) FROM C_JianDingRiQi WHERE SBBH = :SBBH)"),
           {{QStringLiteral(":SBBH"), key}});
    if (q.next()) {
        c.found = true;
        c.date = q.value(0);
        c.body = q.value(1);
        c.result = q.value(2);
        c.conclusion = q.value(3);
        c.person = q.value(4);
    }
    return c;
}

// The values for the joined columns of one list row, so that the row can follow a change without
// running the list statement again.
QHash<QString, QVariant> latestListValues(const LatestUse &use, const LatestCalibration &cal)
{
    QHash<QString, QVariant> v;
    // Each column starts as null, so a use that was returned or a calibration that was deleted
    // clears its cells instead of leaving the old text in them.
    for (const QString &c : latestColumns())
        v.insert(c, QVariant());
    if (use.open) {
        v.insert(QStringLiteral("Cal_JieYongRiQi"), sqlDateTime(use.date));
        v.insert(QStringLiteral("Cal_JieYongBuMen"), use.department);
        v.insert(QStringLiteral("Cal_JieYongRen"), use.person);
        v.insert(QStringLiteral("Cal_JieYongLinkmanTel"), use.phone);
    }
    if (cal.found) {
        v.insert(QStringLiteral("Cal_JianDingRiQi"), sqlDateTime(cal.date));
        v.insert(QStringLiteral("Cal_JianDingDanWei"), cal.body);
        v.insert(QStringLiteral("Cal_JianDingJieGuo"), cal.result);
        v.insert(QStringLiteral("Cal_JianDingJieLun"), cal.conclusion);
        v.insert(QStringLiteral("Cal_JianDingRen"), cal.person);
    }
    return v;
}

namespace {
// A date with its time when it carries one.
QString dateTimeText(const QDateTime &dt)
{
    // No date gives an empty text, which is what a box without a value shows.
    if (!dt.isValid())
        return QString();
    // Midnight counts as a date without a time: 00:00 on 2024-05-01 gives "2024-05-01", 08:30
    // gives "2024-05-01 08:30:00".
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd")) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The due date after the last one, keeping its time of day. Empty without a valid last date or
// with a negative cycle, which stands for no cycle; 0 months still goes to DateRules.
QString nextText(const QVariant &last, int months)
{
    const QDateTime dt = sqlDateTime(last);
    if (!dt.isValid() || months < 0)
        return QString();
    return dateTimeText(QDateTime(DateRules::nextDueDate(dt.date(), months), dt.time()));
}
}

// Reads the latest records once and uses them for the boxes and the list row alike, so both show
// the same use and the same calibration. The cycles are the caller's, not read from the database
// here.
LatestBoxes latestBoxes(int key, const Cycles &cycles)
{
    LatestBoxes out;
    auto &t = out.texts;
    const LatestUse use = latestUse(key);
    // Without an open use these keys are missing from the texts altogether, not present as empty
    // ones; the calibration keys below behave the same way.
    if (use.open) {
        t.insert(QStringLiteral("JieYongBuMen"), use.department.toString());
        t.insert(QStringLiteral("JieYongRen"), use.person.toString());
        t.insert(QStringLiteral("JieYongRiQi"), dateTimeText(sqlDateTime(use.date)));
        t.insert(QStringLiteral("JieYongLinkmanTel"), use.phone.toString());
    }
    const LatestCalibration cal = latestCalibration(key);
    if (cal.found) {
        t.insert(QStringLiteral("JianDingRiQi"), dateTimeText(sqlDateTime(cal.date)));
        t.insert(QStringLiteral("XiaCiJianDingRiQi"), nextText(cal.date, cycles.calibration));
        t.insert(QStringLiteral("JianDingDanWei"), cal.body.toString());
        t.insert(QStringLiteral("JianDingJieGuo"), cal.result.toString());
        t.insert(QStringLiteral("JianDingJieLun"), cal.conclusion.toString());
        t.insert(QStringLiteral("JianDingRen"), cal.person.toString());
    }
    // The two next dates of maintenance and interim check are put in every time, empty when there
    // is no record or no cycle.
    t.insert(QStringLiteral("XiaCiBaoYangRiQi"), nextText(latestMaintenanceDate(key), cycles.maintenance));
    t.insert(QStringLiteral("XiaCiHeChaRiQi"), nextText(latestCheckDate(key), cycles.check));
    out.listValues = latestListValues(use, cal);
    return out;
}

// The date of the record with the highest key, not the latest date, as with calibrations;
// nextText() makes the due date from it.
QVariant latestMaintenanceDate(int key)
{
    return Sql::scalar(QStringLiteral("SELECT BaoYangRiQi FROM C_BaoYangJiLu WHERE BianHao = "
                                      "(SELECT MAX(BianHao) FROM C_BaoYangJiLu WHERE SBBH = :SBBH)"),
                       {{QStringLiteral(":SBBH"), key}});
}

// The same choice by highest key among the interim checks.
QVariant latestCheckDate(int key)
{
    return Sql::scalar(QStringLiteral("SELECT HeChaRiQi FROM C_HeChaJiLu WHERE BianHao = "
                                      "(SELECT MAX(BianHao) FROM C_HeChaJiLu WHERE SBBH = :SBBH)"),
                       {{QStringLiteral(":SBBH"), key}});
}


}

// Another name for listSql(); the statement is built only there.
QString InstrumentQueries::equipmentListSql(const QList<int> &catalogIds)
{
    return InstrumentQueries::listSql(catalogIds);
}

// Likewise passes on to listRowSql().
QString InstrumentQueries::equipmentListRowSql(const QList<int> &catalogIds)
{
    return InstrumentQueries::listRowSql(catalogIds);
}
