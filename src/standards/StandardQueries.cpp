#include "standards/StandardQueries.h"
#include "data/Sql.h"

namespace StandardQueries {

namespace {

QString idList(const QList<int> &ids)
{
    QStringList s;
    for (int id : ids)
        s << QString::number(id);
    return s.isEmpty() ? QStringLiteral("-1") : s.join(QLatin1Char(','));
}

// The key: the number up to and including its first "-", empty without one (and for NULL).
QString keySql(const QString &column, QSqlDatabase db)
{
    const QString v = QStringLiteral("COALESCE(%1, '')").arg(column);
    return Db::isPostgres(db) ? QStringLiteral("substr(%1, 1, strpos(%1, '-'))").arg(v)
                              : QStringLiteral("substr(%1, 1, instr(%1, '-'))").arg(v);
}

// SQLite: the place of the key's first digit, 999 without one.
QString firstDigitSqlite(const QString &key)
{
    QStringList parts;
    for (char d = '0'; d <= '9'; ++d)
        parts << QStringLiteral("COALESCE(NULLIF(instr(%1, '%2'), 0), 999)").arg(key).arg(QLatin1Char(d));
    return QStringLiteral("min(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}

QStringList orderColumns()
{
    return {QStringLiteral("SortLetters"), QStringLiteral("SortNumber"), QStringLiteral("SortCode"), QStringLiteral("BiaoZhunID")};
}

QString keyOrder(QSqlDatabase db)
{
    // As a sort marker orders them (NULLs first), so one index serves the list with and without one.
    QStringList parts = orderColumns();
    if (Db::isPostgres(db))
        for (QString &p : parts)
            p += QStringLiteral(" NULLS FIRST");
    return parts.join(QStringLiteral(", "));
}

QString lettersSql(const QString &column, QSqlDatabase db)
{
    const QString key = keySql(column, db);
    if (Db::isPostgres(db))
        return QStringLiteral("(translate(substring(%1 from '^[^0-9]*'), 'abcdefghijklmnopqrstuvwxyz', "
                              "'ABCDEFGHIJKLMNOPQRSTUVWXYZ') COLLATE \"C\")")
            .arg(key);
    // upper() of SQLite changes ASCII letters only; text compares byte-wise.
    return QStringLiteral("upper(substr(%1, 1, %2 - 1))").arg(key, firstDigitSqlite(key));
}

QString numberSql(const QString &column, QSqlDatabase db)
{
    const QString key = keySql(column, db);
    if (Db::isPostgres(db))
        return QStringLiteral("COALESCE(CAST(substring(%1 from '[0-9]+(?:[.][0-9]*)?') AS double precision), 0)").arg(key);
    // CAST reads the longest number at the start: digits, one ".", digits; an "e" would be read
    // as an exponent, so it is taken out of the way first.
    return QStringLiteral("CAST(replace(replace(substr(%1, %2), 'e', '/'), 'E', '/') AS REAL)").arg(key, firstDigitSqlite(key));
}

QString codeSql(const QString &column, QSqlDatabase db)
{
    return Db::isPostgres(db) ? QStringLiteral("(COALESCE(%1, '') COLLATE \"C\")").arg(column)
                              : QStringLiteral("COALESCE(%1, '')").arg(column);
}

static QString orderSelect(QSqlDatabase db)
{
    const QString c = QStringLiteral("d.BiaoZhunBianHao");
    return lettersSql(c, db) + QStringLiteral(" AS SortLetters, ") + numberSql(c, db) + QStringLiteral(" AS SortNumber, ")
           + codeSql(c, db) + QStringLiteral(" AS SortCode");
}

QString listSql(const QList<int> &ids, QSqlDatabase db)
{
    return QStringLiteral(
               "SELECT d.BiaoZhunID, d.CatalogID, d.BiaoZhunBianHao, d.BeiAnHao, d.ChengPinInfoKeyID, d.BiaoZhunName, "
               "d.FaZhengDanWei, d.FaZhengRiQi, d.YouXiaoRiQi, d.HuanZhengRiQi, d.BeiZhu, d.Ext, d.Operator, d.AddTime, "
               "d.WithinNumber, d.EnglishName, d.TechnicStandardState, d.ReplaceNumber, d.IssuanceDate, d.ActualizeDate, "
               "d.ReturnedUnits, "
               "CASE WHEN EXISTS (SELECT 1 FROM C_BiaoZhun_File f WHERE f.CatalogID = d.BiaoZhunID) THEN 1 ELSE 0 END AS HasFiles, ")
           + orderSelect(db) + QStringLiteral(" FROM D_BiaoZhunInfo d WHERE d.CatalogID IN (") + idList(ids) + QLatin1Char(')');
}

QString listRowSql(const QList<int> &ids, QSqlDatabase db)
{
    return QStringLiteral("SELECT d.BiaoZhunID, d.BiaoZhunBianHao, ") + orderSelect(db)
           + QStringLiteral(" FROM D_BiaoZhunInfo d WHERE d.CatalogID IN (") + idList(ids) + QLatin1Char(')');
}

QString historySql()
{
    return QStringLiteral("SELECT * FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = :BiaoZhunID");
}


}
