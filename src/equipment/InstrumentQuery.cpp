/*
 * Turns the criteria of the instrument search into SQL text and bound values, and supplies the
 * fixed column and lookup lists around it. build() collects the conditions in a Where and clears
 * its plain flag once a criterion needs a column outside ownColumns(). selectText() then reads the
 * full rows from the view, while rowSelectText() uses that flag and the order column to pick the
 * cheapest source that still gives the same rows. Neither adds an ORDER BY, and the caller must
 * bind Where::params to whichever text it runs. The category tree is loaded separately with
 * loadCategoryTree() and handed to build().
 */
#include "equipment/InstrumentQuery.h"
#include "basicdata/DictionaryChooser.h"
#include "data/Db.h"
#include <QSet>
#include <QTime>

namespace InstrumentQuery {

// Order matters here: build() adds the first two by name and takes the rest with mid(2). A column
// inserted before the third place would be skipped there, and one of the first two moved further
// down would be added twice under the same parameter name.
const QStringList &textColumns()
{
    // 仪器状态 and 使用部门 come first, with the category between them.
    static const QStringList cols = {
        QStringLiteral("SheBeiZhuangTai"), QStringLiteral("LingYongBuMen"),   QStringLiteral("SheBeiPinPai"),
        QStringLiteral("SheBeiMingCheng"), QStringLiteral("JingDu"),          QStringLiteral("SheBeiDengJi"),
        QStringLiteral("JianDingYaoQiu"),  QStringLiteral("PeiShuDanWei"),    QStringLiteral("ShengChanChangJia"),
        QStringLiteral("JianDingDanWei"),  QStringLiteral("ChuChangBianHao"), QStringLiteral("SheBeiBianHao"),
        QStringLiteral("GuZiBianHao"),     QStringLiteral("LingYongRen"),     QStringLiteral("XingHaoGuiGe"),
        QStringLiteral("CunFanWeiZi")};
    return cols;
}

// DateKindCount is no real kind and gives an empty name.
QString dateColumn(DateKind kind)
{
    switch (kind) {
    case GouRu: return QStringLiteral("GouRuRiQi");
    case LingYong: return QStringLiteral("LingYongRiQi");
    case ShengChan: return QStringLiteral("ShengChanRiQi");
    case JianDing: return QStringLiteral("JianDingRiQi");
    case XiaCiJianDing: return QStringLiteral("XiaCiJianDingRiQi");
    default: return QString();
    }
}

// Walks with an explicit stack instead of recursion. The root is part of the result even when it
// has no children, so the list is never empty.
QVector<int> subtree(int root, const QHash<int, QList<int>> &children)
{
    QVector<int> out;
    QSet<int> seen;
    QVector<int> stack{root};
    while (!stack.isEmpty()) {
        const int id = stack.takeLast();
        // An id can be on the stack twice before its first visit, so the test when pushing is not
        // enough.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        out << id;
        // Children are pushed last to first so that the first one is popped first. With 1 -> (2,
        // 3) and 2 -> (4) the result is 1, 2, 4, 3.
        const QList<int> kids = children.value(id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            if (!seen.contains(*it))
                stack << *it;
    }
    return out;
}

QHash<int, QList<int>> loadCategoryTree()
{
    QHash<int, QList<int>> tree;
    Sql q;
    // Reading by ID fixes the order of the children under each parent, and with it the order
    // subtree() returns. Rows with a NULL ParentID are skipped, since toInt() would file them
    // under 0; their own children are still found under their ID.
    q.exec(QStringLiteral("SELECT ID, ParentID FROM J_YiQiType ORDER BY ID"));
    while (q.next())
        if (!q.value(1).isNull())
            tree[q.value(1).toInt()] << q.value(0).toInt();
    return tree;
}

namespace {

// Columns the view takes from D_YiQiSheBei as they are.
const QStringList &ownColumns()
{
    // This list decides whether a Where stays plain, and it is also the SELECT list when the view
    // is bypassed. A name may stand here only if D_YiQiSheBei and the view hold the same value
    // under it, otherwise the two routes of rowSelectText() would give different rows.
    static const QStringList cols = {
        QStringLiteral("BianHao"),         QStringLiteral("CatalogID"),       QStringLiteral("SheBeiBianHao"),
        QStringLiteral("GuZiBianHao"),     QStringLiteral("SheBeiMingCheng"), QStringLiteral("SheBeiPinPai"),
        QStringLiteral("ChuChangBianHao"), QStringLiteral("XingHaoGuiGe"),    QStringLiteral("JingDu"),
        QStringLiteral("SheBeiDengJi"),    QStringLiteral("ShengChanRiQi"),   QStringLiteral("DanJia"),
        QStringLiteral("GouRuRiQi"),       QStringLiteral("ShengChanChangJia"), QStringLiteral("SheBeiZhuangTai"),
        QStringLiteral("CunFanWeiZi"),     QStringLiteral("PeiShuDanWei"),    QStringLiteral("JianDingYaoQiu"),
        QStringLiteral("JianDingZhouQi")};
    return cols;
}

// Adds one contains-condition, or nothing when the text is empty. The trimmed flag affects only
// that test: with it a text of blanks is ignored, without it blanks count as a criterion. The
// pattern is made from the text as typed in both cases. The column goes into the SQL as it stands,
// so it must come from the fixed lists, and once per clause because the parameter is named after
// it.
void addText(Where &w, const Criteria &c, const QString &column, bool trimmed)
{
    const QString text = c.texts.value(column);
    if ((trimmed ? text.trimmed() : text).isEmpty())
        return;
    const QString param = QStringLiteral(":t_") + column;
    if (!ownColumns().contains(column))
        w.plain = false;
    w.sql += QStringLiteral("\n and (") + DictChoose::likeCondition(column, param) + QLatin1Char(')');
    w.params.emplace_back(param, DictChoose::containsPattern(text));
}

// Adds a range with both end days included. Rows whose date is NULL match no comparison and drop
// out once the range is on.
void addDates(Where &w, const Criteria &c, DateKind kind)
{
    const DateRange &r = c.dates[kind];
    if (!r.on)
        return;
    const QString col = dateColumn(kind);
    if (!ownColumns().contains(col))
        w.plain = false;
    const QString from = QStringLiteral(":d_") + col + QStringLiteral("_from");
    const QString to = QStringLiteral(":d_") + col + QStringLiteral("_to");
    if (kind == JianDing || kind == XiaCiJianDing) {
        // Calibration dates carry a time: the whole of the last day counts.
        w.sql += QStringLiteral("\n and (%1 >= %2) AND (%1 < %3)").arg(col, from, to);
        // With a last day of 31 May the bound is "< 1 June 00:00", so a calibration at 15:30 on 31
        // May is found; "<= 31 May 00:00" would lose it.
        w.params.emplace_back(from, QDateTime(r.from, QTime(0, 0)));
        w.params.emplace_back(to, QDateTime(r.to.addDays(1), QTime(0, 0)));
    } else {
        w.sql += QStringLiteral("\n and (%1 >= %2) AND (%1 <= %3)").arg(col, from, to);
        w.params.emplace_back(from, QDateTime(r.from, QTime(0, 0)));
        w.params.emplace_back(to, QDateTime(r.to, QTime(0, 0)));
    }
}

}

Where build(const Criteria &c, const QHash<int, QList<int>> &tree)
{
    Where w;
    // The opening condition holds for every key from 1 up and lets each criterion simply start
    // with "and", whichever of them come first.
    w.sql = QStringLiteral("WHERE (BianHao >= 1)");
    addText(w, c, QStringLiteral("SheBeiZhuangTai"), false);
    // Choosing a category also finds the instruments filed in the categories below it. The ids are
    // integers, so they are written into the text rather than bound, and subtree() returns at
    // least the chosen id, so the IN list cannot be empty.
    if (c.categoryId > 0) {
        QStringList ids;
        for (int id : subtree(c.categoryId, tree))
            ids << QString::number(id);
        w.sql += QStringLiteral("\n and (CatalogID in (") + ids.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    addText(w, c, QStringLiteral("LingYongBuMen"), false);
    addDates(w, c, GouRu);
    addDates(w, c, LingYong);
    addDates(w, c, ShengChan);
    addDates(w, c, JianDing);
    addDates(w, c, XiaCiJianDing);
    for (const QString &col : textColumns().mid(2))
        addText(w, c, col, true);
    return w;
}

const QList<LookupList> &lookupLists()
{
    // The column is the one searched in the view, while the SELECT may read its names from a
    // differently named one: LingYongBuMen is filled from BuMenMingCheng.
    static const QList<LookupList> lists = {
        {QStringLiteral("SheBeiZhuangTai"), QStringLiteral("SELECT SheBeiZhuangTai FROM J_SheBeiZhuangTai ORDER BY BianHao")},
        {QStringLiteral("SheBeiMingCheng"), QStringLiteral("SELECT SheBeiMingCheng FROM J_SheBeiMingCheng ORDER BY SheBeiMingCheng")},
        {QStringLiteral("PeiShuDanWei"), QStringLiteral("SELECT PeiShuDanWei FROM J_PeiShuDanWei ORDER BY BianHao")},
        {QStringLiteral("SheBeiPinPai"), QStringLiteral("SELECT SheBeiPinPai FROM J_SheBeiPinPai ORDER BY BianHao")},
        {QStringLiteral("LingYongBuMen"), QStringLiteral("SELECT BuMenMingCheng FROM J_ShiYongBuMen ORDER BY BuMenBianHao")},
        {QStringLiteral("JingDu"), QStringLiteral("SELECT SheBeiJingDu FROM J_SheBeiJingDu ORDER BY BianHao")},
        {QStringLiteral("ShengChanChangJia"), QStringLiteral("SELECT sname FROM J_ChangJia ORDER BY id")},
        {QStringLiteral("LingYongRen"), QStringLiteral("SELECT FangZhiDiDian FROM J_JieYongRen ORDER BY BianHao")},
        {QStringLiteral("SheBeiDengJi"), QStringLiteral("SELECT SheBeiDengJi FROM J_SheBeiDengJi ORDER BY BianHao")},
        {QStringLiteral("JianDingYaoQiu"), QStringLiteral("SELECT JianDingYaoQiu FROM J_JianDingYaoQiu ORDER BY BianHao")},
        {QStringLiteral("JianDingDanWei"), QStringLiteral("SELECT MingCheng FROM J_JianDingDanWei ORDER BY BianHao")}};
    return lists;
}

// Gives an empty string for a column without a list, such as XingHaoGuiGe; the match is
// case-sensitive.
QString lookupSql(const QString &column)
{
    for (const LookupList &l : lookupLists())
        if (l.column == column)
            return l.sql;
    return QString();
}

QString categoryListSql()
{
    return QStringLiteral("SELECT ID, Name FROM J_YiQiType ORDER BY ID");
}

const QStringList &selectColumns()
{
    // Besides feeding selectText(), this is the whitelist for the order column in rowSelectText().
    static const QStringList cols = {
        QStringLiteral("BianHao"),         QStringLiteral("CatalogID"),         QStringLiteral("SheBeiBianHao"),
        QStringLiteral("GuZiBianHao"),     QStringLiteral("SheBeiMingCheng"),   QStringLiteral("SheBeiPinPai"),
        QStringLiteral("ChuChangBianHao"), QStringLiteral("XingHaoGuiGe"),      QStringLiteral("JingDu"),
        QStringLiteral("SheBeiDengJi"),    QStringLiteral("ShengChanRiQi"),     QStringLiteral("DanJia"),
        QStringLiteral("GouRuRiQi"),       QStringLiteral("ShengChanChangJia"), QStringLiteral("SheBeiZhuangTai"),
        QStringLiteral("CunFanWeiZi"),     QStringLiteral("PeiShuDanWei"),      QStringLiteral("LingYongBuMen"),
        QStringLiteral("LingYongRen"),     QStringLiteral("LingYongLinkmanTel"), QStringLiteral("LingYongRiQi"),
        QStringLiteral("JianDingYaoQiu"),  QStringLiteral("JianDingZhouQi"),    QStringLiteral("JianDingRiQi"),
        QStringLiteral("XiaCiJianDingRiQi"), QStringLiteral("ZhengShuBianHao"), QStringLiteral("JianDingDanWei"),
        QStringLiteral("JianDingJieGuo"),  QStringLiteral("JianDingJieLun"),    QStringLiteral("JianDingRen"),
        QStringLiteral("JieYongBuMen"),    QStringLiteral("JieYongRen"),        QStringLiteral("BeiZhu")};
    return cols;
}

QString selectText(const Where &w)
{
    return QStringLiteral("SELECT ") + selectColumns().join(QStringLiteral(", ")) + QStringLiteral(" FROM v_YiQiSheBei\n") + w.sql;
}

}

namespace InstrumentQuery {

// Tries the sources from cheapest to dearest: the table alone, the table with the latest
// calibration joined in, and finally the view. Any criterion outside ownColumns() leads straight
// to the view.
QString rowSelectText(const Where &w, const QString &orderColumn)
{
    const bool own = ownColumns().contains(orderColumn, Qt::CaseInsensitive);
    if (w.plain && own)
        return QStringLiteral("SELECT ") + ownColumns().join(QStringLiteral(", ")) + QStringLiteral(" FROM D_YiQiSheBei\n") + w.sql;
    // The latest calibration's own columns: joined once over every instrument's latest record,
    // where the view looks the record up instrument by instrument.
    static const QStringList calibration = {QStringLiteral("JianDingRiQi"), QStringLiteral("JianDingDanWei"),
                                            QStringLiteral("ZhengShuBianHao"), QStringLiteral("JianDingJieGuo"),
                                            QStringLiteral("JianDingJieLun"), QStringLiteral("JianDingRen")};
    // Index into the list above, -1 when the order is by something else. Index 0 must stay
    // JianDingRiQi, because the next branch tests for it. Later text uses the list's spelling, not
    // the caller's.
    int cal = -1;
    for (int i = 0; i < calibration.size(); ++i)
        if (calibration.at(i).compare(orderColumn, Qt::CaseInsensitive) == 0)
            cal = i;
    if (w.plain && cal == 0 && Db::isKnownTable(QStringLiteral("LatestCalibration"))) {
        // The latest calibration date is kept per instrument (one row each) and indexed with
        // the key, so the order is walked on that index, NULLs first, ties by the key.
        QStringList inner;
        // The key is taken from l, so the range on BianHao and the tie order work on the indexed
        // table. The join drops an instrument without a row in LatestCalibration, so the table
        // must hold a row with a NULL date for those never calibrated.
        for (const QString &c : ownColumns())
            inner << (c == QLatin1String("BianHao") ? QStringLiteral("l.SBBH") : QStringLiteral("d.") + c) + QStringLiteral(" AS ") + c;
        inner << QStringLiteral("l.JianDingRiQi AS JianDingRiQi");
        return QStringLiteral("SELECT * FROM (SELECT ") + inner.join(QStringLiteral(", "))
               // SQLite: CROSS JOIN keeps the kept dates the outer loop, whose index gives the order
               // (else the key range of the criteria would drive the join and every row be sorted).
               + (Db::isPostgres() ? QStringLiteral(" FROM LatestCalibration l INNER JOIN D_YiQiSheBei d ON d.BianHao = l.SBBH) r\n")
                                   : QStringLiteral(" FROM LatestCalibration l CROSS JOIN D_YiQiSheBei d ON d.BianHao = l.SBBH) r\n"))
               + w.sql;
    }
    // Latest means the highest key, not the latest date: of records 7 and 9, 9 is used even if its
    // date is earlier. The LEFT JOINs keep instruments without a calibration. The inner SELECT
    // gives each name once, as BianHao in the clause would otherwise be ambiguous between d and j.
    if (w.plain && cal >= 0) {
        QStringList inner;
        for (const QString &c : ownColumns())
            inner << QStringLiteral("d.") + c + QStringLiteral(" AS ") + c;
        inner << QStringLiteral("j.") + calibration.at(cal) + QStringLiteral(" AS ") + calibration.at(cal);
        return QStringLiteral("SELECT * FROM (SELECT ") + inner.join(QStringLiteral(", "))
               + QStringLiteral(" FROM D_YiQiSheBei d"
                                " LEFT JOIN (SELECT SBBH, MAX(BianHao) AS LastKey FROM C_JianDingRiQi GROUP BY SBBH) jm ON jm.SBBH = d.BianHao"
                                " LEFT JOIN C_JianDingRiQi j ON j.BianHao = jm.LastKey) r\n")
               + w.sql;
    }
    // An order column outside the whitelist is silently left out, and one of these three is not
    // repeated.
    QStringList cols = {QStringLiteral("BianHao"), QStringLiteral("SheBeiBianHao"), QStringLiteral("DanJia")};
    // Only a column of the list's own SELECT, never text from elsewhere.
    if (selectColumns().contains(orderColumn, Qt::CaseInsensitive) && !cols.contains(orderColumn, Qt::CaseInsensitive))
        cols << orderColumn;
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM v_YiQiSheBei\n") + w.sql;
}

}
