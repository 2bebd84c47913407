/*
 * Supplies the SQL text, dictionary descriptions and write steps shared by the tools and fixtures
 * registers and their query windows. The select functions return text with named placeholders for
 * the caller to bind, while queryStatement returns its text together with the matching parameters.
 * When a record is saved, its key is needed first, then afterRecordWrite checks the code and adds
 * history rows under that key. No state is kept beyond constant lists built on first use, and the
 * database functions work on the connection passed in.
 */
#include "tools/ToolQueries.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/SqlLike.h"
#include <QTime>

namespace ToolQueries {

// Any kind other than Fixtures selects type 1. The text ends inside a WHERE clause, so a further
// condition has to be joined with AND.
QString recordSelect(int kind)
{
    return QStringLiteral("SELECT * FROM D_BiaoZhunWuZhi WHERE TaiZhangType = %1").arg(kind == Fixtures ? 2 : 1);
}

QString recordOrder()
{
    return QStringLiteral("WuZhiBianHao");
}

// The names need no table prefix because recordSelect reads a single table.
const QStringList &registerSortColumns()
{
    static const QStringList c = {
        QStringLiteral("WuZhiBianHao"), QStringLiteral("XingHaoGuiGe"), QStringLiteral("DengJiJingDu"),
        QStringLiteral("ShengChanChangJia"), QStringLiteral("GouRuRiQi"), QStringLiteral("DanJia"),
        QStringLiteral("ShuLiang"), QStringLiteral("JianDingRiQi"), QStringLiteral("JianDingZhouQi"),
        QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("ShiYongYiQi"), QStringLiteral("ZeRenRen"),
        QStringLiteral("YouXiaoQi"), QStringLiteral("LuRuYuan"), QStringLiteral("LuRuRiQi"),
    };
    return c;
}

// The three detail selects share the placeholder :SBBH, which ToolDetailSets::load binds for all
// of them in one loop; renaming it in one select would break that.
QString calibrationSelect()
{
    return QStringLiteral("SELECT * FROM C_B_JianDingRiQi WHERE SBBH = :SBBH");
}

QString borrowSelect()
{
    return QStringLiteral("SELECT * FROM C_B_JieYongJiLv WHERE SBBH = :SBBH");
}

QString scrappingSelect()
{
    return QStringLiteral("SELECT * FROM C_B_BaoFeiJiLv WHERE SBBH = :SBBH");
}

// The names are joined into the SQL unquoted, so a Lookup must hold plain identifiers from the
// code and not typed text.
QString Lookup::select() const
{
    return QStringLiteral("SELECT ") + key + QStringLiteral(", ") + name + QStringLiteral(" FROM ") + table
           + QStringLiteral(" ORDER BY ") + name;
}

const Lookup &toolNames()
{
    static const Lookup l{QStringLiteral("J_WuZhiMingCheng"), QStringLiteral("BianHao"), QStringLiteral("WuZhiMingCheng")};
    return l;
}

const Lookup &toolStates()
{
    static const Lookup l{QStringLiteral("J_WuZhiZhuangTai"), QStringLiteral("BianHao"), QStringLiteral("WuZhiZhuangTai")};
    return l;
}

const Lookup &departments()
{
    static const Lookup l{QStringLiteral("J_ShiYongBuMen"), QStringLiteral("BuMenBianHao"), QStringLiteral("BuMenMingCheng")};
    return l;
}

const Lookup &calibrationBodies()
{
    static const Lookup l{QStringLiteral("J_JianDingDanWei"), QStringLiteral("BianHao"), QStringLiteral("MingCheng")};
    return l;
}

const Lookup &locations()
{
    static const Lookup l{QStringLiteral("J_FangZhiDiDian"), QStringLiteral("BianHao"), QStringLiteral("FangZhiDiDian")};
    return l;
}

// Key and name are the same column, so the record stores the borrower's name itself, and keyOf
// gives back the name it was asked for if it is present.
const Lookup &borrowers()
{
    static const Lookup l{QStringLiteral("J_JieYongRen"), QStringLiteral("FangZhiDiDian"), QStringLiteral("FangZhiDiDian")};
    return l;
}

// The entries point at the function-local static dictionaries, so the pointers stay valid after
// this call returns. In an entry, column is the record's field that holds the dictionary key.
const QList<RegisterLookup> &registerLookups()
{
    // The first four by the names the dictionary editors of tool names, tool states, departments
    // and calibration bodies reload them by.
    static const QList<RegisterLookup> l = {
        {QStringLiteral("ADOD_Lookup_WZMC"), QStringLiteral("WuZhiMingCheng"), &toolNames(), QStringLiteral("Lookup_WZMC")},
        {QStringLiteral("ADOD_WuZhiZhuangTai"), QStringLiteral("ZhuangTai"), &toolStates(), QStringLiteral("Lookup_ZT")},
        {QStringLiteral("ADOD_UseDeparment"), QStringLiteral("ShiYongBuMen"), &departments(), QStringLiteral("Lookup_SYBM")},
        {QStringLiteral("ADOD_Lookup_JDDW"), QStringLiteral("JianDingBuMen"), &calibrationBodies(), QStringLiteral("Lookup_JDDW")},
        {QStringLiteral("ADOD_FangZhiDiDian"), QStringLiteral("FangZhiDiDian_ID"), &locations(), QString()},
        {QStringLiteral("ADOD_JieYongRen"), QStringLiteral("JieYongRen"), &borrowers(), QString()},
    };
    return l;
}

const QStringList &calibrationResults()
{
    static const QStringList r = {QStringLiteral("合格"), QStringLiteral("不合格")};
    return r;
}

// Only the key is bound as a parameter; a null key returns early without a query.
QString nameOf(const Lookup &lookup, const QVariant &key, QSqlDatabase db)
{
    if (!key.isValid() || key.isNull())
        return QString();
    return Sql::scalar(QStringLiteral("SELECT ") + lookup.name + QStringLiteral(" FROM ") + lookup.table
                           + QStringLiteral(" WHERE ") + lookup.key + QStringLiteral(" = :k"),
                       {{QStringLiteral(":k"), key}}, db)
        .toString();
}

// MIN makes the choice definite when a name occurs twice: with keys 4 and 9 the result is 4. As an
// aggregate it also yields one row when nothing matches, holding NULL, which is turned into a
// plain null variant below.
QVariant keyOf(const Lookup &lookup, const QString &name, QSqlDatabase db)
{
    const QVariant k = Sql::scalar(QStringLiteral("SELECT MIN(") + lookup.key + QStringLiteral(") FROM ") + lookup.table
                                       + QStringLiteral(" WHERE ") + lookup.name + QStringLiteral(" = :n"),
                                   {{QStringLiteral(":n"), name}}, db);
    return k.isValid() && !k.isNull() ? k : QVariant();
}

// The search is given no TaiZhangType, so a fixture's code can collide with a tool's. Passing the
// record's own key keeps it from colliding with itself once it has been written.
bool codeTaken(const QString &code, const QVariant &ownKey, QSqlDatabase db)
{
    return CodeMatch::taken(QStringLiteral("D_BiaoZhunWuZhi"), QStringLiteral("WuZhiBianHao"), code, QStringLiteral("BianHao"),
                            ownKey, db);
}

// Must run right after the record's INSERT and before its history rows are added:
// last_insert_rowid reports the connection's latest insert into whatever table, so it would then
// give the key of a history row. On PostgreSQL currval is kept per session, so inserts made by
// other connections do not change it.
QVariant insertedKey(QSqlDatabase db)
{
    if (Db::isPostgres(db))
        return Sql::scalar(QStringLiteral("SELECT currval(pg_get_serial_sequence('d_biaozhunwuzhi', 'bianhao'))"), {}, db);
    return Sql::scalar(QStringLiteral("SELECT last_insert_rowid()"), {}, db);
}

// An empty text becomes a null that still carries the string type, so the column gets NULL rather
// than an empty string.
static QVariant nullableText(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// The code check comes before both inserts, so a taken code throws with no history row added. The
// result tells the caller which of the two histories gained a row.
HistoryAdded afterRecordWrite(const Written &w, QSqlDatabase db)
{
    // An update that leaves the code the same in its comparison form skips the search: changing
    // "ab-1" to "AB-1" is no change here. A record that already shares its code can therefore
    // still be saved with other edits.
    if ((w.inserted || TextRules::normaliseCode(w.code) != TextRules::normaliseCode(w.shownCode)) && codeTaken(w.code, w.key, db))
        throw CodeTaken();
    HistoryAdded added;
    // A cleared date is invalid and adds nothing. For a new record the shown date is empty, so the
    // first valid date counts as a change and gets a row.
    if (w.calibration.isValid() && w.calibration != w.shownCalibration) {
        Sql(db).exec(QStringLiteral("INSERT INTO C_B_JianDingRiQi (SBBH, JianDingRiQi, JianDingDanWei) VALUES (:s, :d, :u)"),
                     {{QStringLiteral(":s"), w.key}, {QStringLiteral(":d"), w.calibration},
                      {QStringLiteral(":u"), nullableText(w.calibrationBody.left(100))}});
        added.calibration = true;
    }
    // The date must change as well as the state being lent; switching the state alone adds no row.
    // The borrower's name is cut to 50 characters.
    if (w.borrow.isValid() && w.borrow != w.shownBorrow && w.stateName == QString::fromUtf8(StateLent)) {
        Sql(db).exec(QStringLiteral("INSERT INTO C_B_JieYongJiLv (SBBH, JieYongRen, JieYongRiQi) VALUES (:s, :p, :d)"),
                     {{QStringLiteral(":s"), w.key}, {QStringLiteral(":p"), nullableText(w.borrower.left(50))},
                      {QStringLiteral(":d"), w.borrow}});
        added.borrow = true;
    }
    return added;
}

// Opens no transaction of its own, so without the caller's one a failure in the second or third
// DELETE would leave the details partly removed.
void deleteDetailSets(const QVariant &key, QSqlDatabase db)
{
    const SqlParams p{{QStringLiteral(":SBBH"), key}};
    Sql::execute(QStringLiteral("DELETE FROM C_B_JianDingRiQi WHERE SBBH = :SBBH"), p, db);
    Sql::execute(QStringLiteral("DELETE FROM C_B_JieYongJiLv WHERE SBBH = :SBBH"), p, db);
    Sql::execute(QStringLiteral("DELETE FROM C_B_BaoFeiJiLv WHERE SBBH = :SBBH"), p, db);
}

void deleteDetailRow(const QString &table, const QVariant &key, QSqlDatabase db)
{
    // A table name cannot be bound as a parameter and is joined into the SQL, so just the three
    // known names are let through. The throw happens before the transaction begins.
    if (table != QLatin1String(CalibrationTable) && table != QLatin1String(BorrowTable)
        && table != QLatin1String(ScrappingTable))
        throw std::invalid_argument("not a detail table: " + table.toStdString());
    Transaction t(db);
    Sql::execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE BianHao = :k"), {{QStringLiteral(":k"), key}}, db);
    t.commit();
}

// Adds a half-open range from the first day at 00:00 to the day after the last at 00:00. With the
// 31st as last day the bound is the 1st at 00:00, so a row at 18:30 on the 31st still matches. The
// name forms the placeholders and must differ between the ranges of one statement. Rows without a
// date drop out as soon as either side is set.
static void addDayRange(Statement &s, const QString &column, const QString &name, const DayRange &r)
{
    if (r.from.isValid()) {
        s.sql += QStringLiteral(" AND (") + column + QStringLiteral(" >= :") + name + QStringLiteral("_Start)");
        s.params.push_back({QStringLiteral(":") + name + QStringLiteral("_Start"), QDateTime(r.from, QTime(0, 0))});
    }
    // The whole last day, whatever time of day a row holds.
    if (r.to.isValid()) {
        s.sql += QStringLiteral(" AND (") + column + QStringLiteral(" < :") + name + QStringLiteral("_End)");
        s.params.push_back({QStringLiteral(":") + name + QStringLiteral("_End"), QDateTime(r.to.addDays(1), QTime(0, 0))});
    }
}

// An empty string counts as no choice, like null, but a key of 0 is a real choice and does filter.
static bool given(const QVariant &v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// Starts from a fixed join and appends one AND condition with its parameter for each criterion in
// use, so the text and the parameters grow together. Typed values are bound and never joined into
// the text. With no criteria the result is every record of the kind.
Statement queryStatement(int kind, const Criteria &c, Dialect dialect)
{
    Statement s;
    // The record's own WuZhiMingCheng holds a dictionary key, so the text is taken from the joined
    // table. LEFT JOIN keeps records whose name or calibration body has no dictionary entry, with
    // NULL in that column.
    s.sql = QStringLiteral(
        "SELECT D_BiaoZhunWuZhi.BianHao, D_BiaoZhunWuZhi.WuZhiBianHao, J_WuZhiMingCheng.WuZhiMingCheng, "
        "D_BiaoZhunWuZhi.ZhuangTai, D_BiaoZhunWuZhi.XingHaoGuiGe, D_BiaoZhunWuZhi.DengJiJingDu, D_BiaoZhunWuZhi.YouXiaoQi, "
        "D_BiaoZhunWuZhi.ShengChanChangJia, D_BiaoZhunWuZhi.GouRuRiQi, D_BiaoZhunWuZhi.DanJia, D_BiaoZhunWuZhi.ShuLiang, "
        "D_BiaoZhunWuZhi.JianDingRiQi, D_BiaoZhunWuZhi.JianDingZhouQi, D_BiaoZhunWuZhi.JianDingBuMen, "
        "D_BiaoZhunWuZhi.XiaCiJianDingRiQi, D_BiaoZhunWuZhi.ShiYongBuMen, D_BiaoZhunWuZhi.ShiYongYiQi, "
        "D_BiaoZhunWuZhi.ZeRenRen, D_BiaoZhunWuZhi.JianDingJiLu, D_BiaoZhunWuZhi.BeiZhu, D_BiaoZhunWuZhi.LuRuYuan, "
        "D_BiaoZhunWuZhi.LuRuRiQi, D_BiaoZhunWuZhi.BaoGuanRen, D_BiaoZhunWuZhi.JieYongRen, D_BiaoZhunWuZhi.JieYongRiQi, "
        "D_BiaoZhunWuZhi.SuoYongWeiZhi, D_BiaoZhunWuZhi.ChuChangBianHao, J_JianDingDanWei.MingCheng "
        "FROM (D_BiaoZhunWuZhi LEFT JOIN J_WuZhiMingCheng ON D_BiaoZhunWuZhi.WuZhiMingCheng = J_WuZhiMingCheng.BianHao) "
        "LEFT JOIN J_JianDingDanWei ON D_BiaoZhunWuZhi.JianDingBuMen = J_JianDingDanWei.BianHao");
    // The kind is mapped as in recordSelect; the two must agree, or the query window and the
    // register would list different records.
    s.sql += QStringLiteral(" WHERE (D_BiaoZhunWuZhi.TaiZhangType = %1)").arg(kind == Fixtures ? 2 : 1);
    if (given(c.state)) {
        s.sql += QStringLiteral(" AND (D_BiaoZhunWuZhi.ZhuangTai = :Str_ZhuangTai)");
        s.params.push_back({QStringLiteral(":Str_ZhuangTai"), c.state.toInt()});
    }
    if (given(c.department)) {
        s.sql += QStringLiteral(" AND (D_BiaoZhunWuZhi.ShiYongBuMen = :Str_ShiYongBuMen)");
        s.params.push_back({QStringLiteral(":Str_ShiYongBuMen"), c.department.toInt()});
    }
    // A text that is blank after trimming asks for nothing; one that is not is searched as typed.
    if (!c.name.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND (") + SqlLike::likeCondition(QStringLiteral("J_WuZhiMingCheng.WuZhiMingCheng"),
                                                                   QStringLiteral(":Str_WuZhiMingCheng"))
                 + QStringLiteral(")");
        s.params.push_back({QStringLiteral(":Str_WuZhiMingCheng"), SqlLike::containsPattern(c.name)});
    }
    if (!c.code.trimmed().isEmpty()) {
        // Codes are compared in their comparison form on both sides.
        s.sql += QStringLiteral(" AND (") + CodeMatch::normalisedSql(QStringLiteral("D_BiaoZhunWuZhi.WuZhiBianHao"), dialect)
                 + QStringLiteral(" LIKE :Str_WuZhiBianHao ESCAPE '!')");
        // The escape character named in the condition has to be the one containsPattern writes,
        // otherwise a % or _ in a typed code would act as a wildcard.
        s.params.push_back({QStringLiteral(":Str_WuZhiBianHao"), SqlLike::containsPattern(TextRules::normaliseCode(c.code))});
    }
    if (!c.calibrationBody.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND (") + SqlLike::likeCondition(QStringLiteral("J_JianDingDanWei.MingCheng"), QStringLiteral(":JDDW"))
                 + QStringLiteral(")");
        s.params.push_back({QStringLiteral(":JDDW"), SqlLike::containsPattern(c.calibrationBody)});
    }
    // An unset optional adds no date condition, and neither does a range with both days empty, so
    // records without a date stay in the list.
    if (c.purchased)
        addDayRange(s, QStringLiteral("D_BiaoZhunWuZhi.GouRuRiQi"), QStringLiteral("Time_GouRuRiQi"), *c.purchased);
    if (c.calibrated)
        addDayRange(s, QStringLiteral("D_BiaoZhunWuZhi.JianDingRiQi"), QStringLiteral("Time_JDRQ"), *c.calibrated);
    return s;
}

// The table prefixes matter because WuZhiMingCheng exists in both joined tables: this entry sorts
// by the name's text, not by the key stored in the record.
const QStringList &querySortColumns()
{
    static const QStringList c = {
        QStringLiteral("D_BiaoZhunWuZhi.WuZhiBianHao"),      QStringLiteral("J_WuZhiMingCheng.WuZhiMingCheng"),
        QStringLiteral("D_BiaoZhunWuZhi.XingHaoGuiGe"),      QStringLiteral("D_BiaoZhunWuZhi.DengJiJingDu"),
        QStringLiteral("D_BiaoZhunWuZhi.ShengChanChangJia"), QStringLiteral("D_BiaoZhunWuZhi.YouXiaoQi"),
        QStringLiteral("D_BiaoZhunWuZhi.DanJia"),            QStringLiteral("D_BiaoZhunWuZhi.ShiYongYiQi"),
        QStringLiteral("D_BiaoZhunWuZhi.JianDingRiQi"),      QStringLiteral("D_BiaoZhunWuZhi.JianDingZhouQi"),
        QStringLiteral("D_BiaoZhunWuZhi.XiaCiJianDingRiQi"),
    };
    return c;
}

}
