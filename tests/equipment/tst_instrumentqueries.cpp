#include "EquipmentFixture.h"
#include "TestDb.h"
#include "core/DateRules.h"
#include "data/Sql.h"
#include "equipment/InstrumentQueries.h"
#include <QtTest>

namespace {

QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

void line(int id, const QVariant &registration, int instrumentKey, const QVariant &taken, const QVariant &returned)
{
    Sql::execute(QStringLiteral("INSERT INTO C_ChuRuKuJiLu (ChuRuKuJiLuID, ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, GuiHuanRiQi, "
                                "YiQiZhuangTai) VALUES (:id, :r, :s, :t, :g, :z)"),
                 {{":id", id}, {":r", registration}, {":s", instrumentKey}, {":t", taken}, {":g", returned},
                  {":z", returned.isNull() ? 0 : 1}});
}

void registration(int id, const QString &dept, const QString &person)
{
    Sql::execute(QStringLiteral("INSERT INTO D_ChuRuKuDengJi (ChuRuKuDengJiID, DengJiNum, JieYongBuMen, JieYongRen, JieYongLinkmanTel) "
                                "VALUES (:id, :n, :d, :p, :t)"),
                 {{":id", id}, {":n", QStringLiteral("CK-%1").arg(id)}, {":d", dept}, {":p", person}, {":t", QStringLiteral("139%1").arg(id)}});
}

// The latest records as the rule reads: the calibration with the highest key; the line with the
// highest key among those with a registration, shown only while it is not returned. Written as
// a plain join over every open line, the way the list read them before.
const char *const Reference =
    "SELECT d.BianHao, c.JianDingRiQi, c.JianDingDanWei, c.JianDingJieGuo, c.JianDingJieLun, c.JianDingRen, "
    "u.JieYongBuMen, u.LingYongRiQi, u.JieYongRen, u.JieYongLinkmanTel FROM D_YiQiSheBei d "
    "LEFT JOIN C_JianDingRiQi c ON c.BianHao = (SELECT MAX(c2.BianHao) FROM C_JianDingRiQi c2 WHERE c2.SBBH = d.BianHao) "
    "LEFT JOIN (SELECT l.ChuRuKuJiLuID, l.LingYongRiQi, r.JieYongBuMen, r.JieYongRen, r.JieYongLinkmanTel "
    "FROM C_ChuRuKuJiLu l INNER JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID "
    "WHERE l.GuiHuanRiQi IS NULL) u ON u.ChuRuKuJiLuID = (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 "
    "INNER JOIN D_ChuRuKuDengJi r2 ON r2.ChuRuKuDengJiID = l2.ChuRuKuDengJiID WHERE l2.SheBeiBianHao = d.BianHao) "
    "WHERE d.CatalogID IN (1, 2) ORDER BY d.BianHao";

QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("-");
    const QDateTime dt = sqlDateTime(v);
    return dt.isValid() && v.typeId() != QMetaType::QString ? dbDateTimeText(dt) : v.toString();
}

QStringList rows(const QString &sql, const QStringList &columns)
{
    QStringList out;
    Sql q;
    q.exec(sql);
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(columns.at(i));
            // Dates arrive as text from SQLite and as date-times from PostgreSQL: compare days.
            r << (columns.at(i).contains(QLatin1String("RiQi")) ? (v.isNull() ? QStringLiteral("-") : dbDateTimeText(sqlDateTime(v)))
                                                                 : text(v));
        }
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

}

// The register list's latest calibration and open use line.
class TestInstrumentQueries : public QObject {
    Q_OBJECT
private slots:
    void latestRecords_data() { TestDb::addBackends(); }
    void latestRecords()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        category(2, 1, QStringLiteral("万用表"));
        category(3, 0, QStringLiteral("长度"));
        for (int k = 1; k <= 8; ++k)
            instrument(k, k == 8 ? 3 : (k % 2) + 1, QStringLiteral("YQ-%1").arg(k));
        registration(1, QStringLiteral("一车间"), QStringLiteral("张伟"));
        registration(2, QStringLiteral("二车间"), QStringLiteral("李娜"));
        registration(3, QStringLiteral("质检部"), QStringLiteral("王芳"));
        // 1: no line. 2: one open line. 3: an open line, then a returned one: nothing shown.
        line(1, 1, 2, at(2024, 1, 5), QVariant());
        line(2, 1, 3, at(2024, 1, 5), QVariant());
        line(3, 2, 3, at(2024, 2, 1), at(2024, 2, 20));
        // 4: returned, then open again. 5: open with no take-out date.
        line(4, 1, 4, at(2023, 5, 1), at(2023, 6, 1));
        line(5, 3, 4, at(2024, 3, 1), QVariant());
        line(6, 2, 5, QVariant(), QVariant());
        // 6: the newest line lost its registration: the one before it counts. (One instrument
        // stands on one open line at most, so the lost one is returned.)
        line(7, 2, 6, at(2024, 4, 1), QVariant());
        line(8, 99, 6, at(2024, 5, 1), at(2024, 5, 2));
        // 7: only a line without registration. 8: an open line, but not in the listed categories.
        line(9, 99, 7, at(2024, 5, 1), QVariant());
        line(10, 3, 8, at(2024, 5, 1), QVariant());
        // Calibrations: the highest key counts, even with an older date.
        calibration(2, at(2023, 3, 1));
        calibration(2, at(2022, 3, 1));
        calibration(4, at(2024, 1, 1));
        Sql::execute(QStringLiteral("UPDATE C_JianDingRiQi SET JianDingDanWei = '省计量院', JianDingRen = '赵强' WHERE SBBH = 4"));

        const QStringList cols = {QStringLiteral("BianHao"), QStringLiteral("Cal_JianDingRiQi"), QStringLiteral("Cal_JianDingDanWei"),
                                  QStringLiteral("Cal_JianDingJieGuo"), QStringLiteral("Cal_JianDingJieLun"), QStringLiteral("Cal_JianDingRen"),
                                  QStringLiteral("Cal_JieYongBuMen"), QStringLiteral("Cal_JieYongRiQi"), QStringLiteral("Cal_JieYongRen"),
                                  QStringLiteral("Cal_JieYongLinkmanTel")};
        const QStringList listed = rows(InstrumentQueries::equipmentListSql({1, 2}) + QStringLiteral(" ORDER BY d.BianHao"), cols);
        QCOMPARE(listed, QStringList({
            QStringLiteral("1|-|-|-|-|-|-|-|-|-"),
            QStringLiteral("2|2022-03-01 00:00:00|-|-|-|-|一车间|2024-01-05 00:00:00|张伟|1391"),
            QStringLiteral("3|-|-|-|-|-|-|-|-|-"),
            QStringLiteral("4|2024-01-01 00:00:00|省计量院|-|-|赵强|质检部|2024-03-01 00:00:00|王芳|1393"),
            QStringLiteral("5|-|-|-|-|-|二车间|-|李娜|1392"),
            QStringLiteral("6|-|-|-|-|-|二车间|2024-04-01 00:00:00|李娜|1392"),
            QStringLiteral("7|-|-|-|-|-|-|-|-|-"),
        }));
        const QStringList refCols = {QStringLiteral("BianHao"), QStringLiteral("JianDingRiQi"), QStringLiteral("JianDingDanWei"),
                                     QStringLiteral("JianDingJieGuo"), QStringLiteral("JianDingJieLun"), QStringLiteral("JianDingRen"),
                                     QStringLiteral("JieYongBuMen"), QStringLiteral("LingYongRiQi"), QStringLiteral("JieYongRen"),
                                     QStringLiteral("JieYongLinkmanTel")};
        QCOMPARE(listed, rows(QString::fromLatin1(Reference), refCols));
    }
};

QTEST_MAIN(TestInstrumentQueries)
#include "tst_instrumentqueries.moc"
