/*
 * Checks the depreciation figures of a single instrument and their running total, first from plain
 * values and then from rows read out of a database view. Both paths run the same chain:
 * depreciationInput takes the raw column values, ComputeDepreciation works out the figures for a
 * calculation date, and Numbers::moneyText renders the amounts. DepreciationTotal sums the net
 * values. Qt Test pairs a test slot with the slot of the same name ending in _data, which fills
 * the table it runs over.
 */
#include "TestDb.h"
#include "core/Depreciation.h"
#include "core/Numbers.h"
#include "data/Sql.h"
#include <QtTest>

namespace {
// Amounts are compared as text, so a difference in the shown decimals fails the test where a fuzzy
// comparison of doubles might let it pass.
QString money(double v) { return Numbers::moneyText(v); }
}

class TestDepreciation : public QObject {
    Q_OBJECT
private slots:
    // One row's figures, money as the ledger shows it.
    void row_data()
    {
        // The three inputs are QVariant columns so that a row can hold a date, a date with time, a
        // text or nothing at all. The streamed values need the explicit QVariant(...) because Qt
        // Test checks the type against the column.
        QTest::addColumn<QVariant>("danJia");
        QTest::addColumn<QVariant>("years");
        QTest::addColumn<QVariant>("purchase");
        QTest::addColumn<QDate>("calculation");
        QTest::addColumn<QString>("residual");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QDate>("countedTo");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("accumulated");
        QTest::addColumn<QString>("net");
        const QVariant none;
        const QDate c(2024, 12, 20);
        // Residual 10000 * 0.05 = 500, monthly (10000 - 500) / 60 = 158.33. March 2020 to December
        // 2024 is 57 months, so 57 * 158.33 = 9024.81 is written off and 975.19 remains.
        QTest::newRow("within the period") << QVariant(10000.0) << QVariant(5) << QVariant(QDate(2020, 3, 15)) << c
                                           << "500" << "158.33" << c << 57 << "9024.81" << "975.19";
        // Counting stops at purchase plus years, here 2020-01-10, and the time of day is dropped.
        // The accumulated sum uses the rounded monthly amount, 60 * 158.33 = 9499.8, so the net
        // ends at 500.2 and not at the residual of 500.
        QTest::newRow("period ended") << QVariant(10000.0) << QVariant(5) << QVariant(QDateTime(QDate(2015, 1, 10), QTime(9, 30)))
                                      << c << "500" << "158.33" << QDate(2020, 1, 10) << 60 << "9499.8" << "500.2";
        QTest::newRow("ended, a later date changes nothing")
            << QVariant(10000.0) << QVariant(5) << QVariant(QDate(2015, 1, 10)) << QDate(2031, 6, 1) << "500" << "158.33"
            << QDate(2020, 1, 10) << 60 << "9499.8" << "500.2";
        // The month count is signed: March 2025 lies 3 months after December 2024, giving -3 *
        // 158.33 = -474.99 and a net above the purchase value. The purchase date arrives as text
        // here.
        QTest::newRow("calculation before the purchase")
            << QVariant(10000.0) << QVariant(5) << QVariant(QStringLiteral("2025-03-01 00:00:00")) << c << "500" << "158.33" << c
            << -3 << "-474.99" << "10474.99";
        QTest::newRow("period ends on the calculation date")
            << QVariant(10000.0) << QVariant(5) << QVariant(QDate(2019, 12, 20)) << c << "500" << "158.33" << c << 60 << "9499.8"
            << "500.2";
        // 4750 / 132 = 35.9848...: a dropped part of 0.45 fen or more rounds up.
        QTest::newRow("5000 over 11 years") << QVariant(5000) << QVariant(11) << QVariant(QDate(2000, 1, 1)) << c << "250"
                                            << "35.99" << QDate(2011, 1, 1) << 132 << "4750.68" << "249.32";
        // Months are differences of calendar months, not elapsed days: one day across a month end
        // counts 1, while the 30 days in the next row count 0.
        QTest::newRow("31 January to 1 February") << QVariant(10000.0) << QVariant(5) << QVariant(QDate(2024, 1, 31))
                                                  << QDate(2024, 2, 1) << "500" << "158.33" << QDate(2024, 2, 1) << 1
                                                  << "158.33" << "9841.67";
        QTest::newRow("within one month") << QVariant(10000.0) << QVariant(5) << QVariant(QDate(2024, 3, 1))
                                          << QDate(2024, 3, 31) << "500" << "158.33" << QDate(2024, 3, 31) << 0 << "0"
                                          << "10000";
        // A missing purchase date counts as 1899-12-30, so five years end on 1904-12-30 and the
        // period is long over.
        QTest::newRow("no purchase date, a period") << QVariant(10000.0) << QVariant(5) << none << c << "500" << "158.33"
                                                    << QDate(1904, 12, 30) << 60 << "9499.8" << "500.2";
        QTest::newRow("no purchase date, no period") << QVariant(10000.0) << none << none << c << "500" << "0"
                                                     << QDate(1899, 12, 30) << 0 << "0" << "10000";
        // With no years the end date is the purchase date itself, and the monthly amount is 0
        // instead of a division by zero months.
        QTest::newRow("zero years") << QVariant(10000.0) << QVariant(0) << QVariant(QDate(2020, 3, 15)) << c << "500" << "0"
                                    << QDate(2020, 3, 15) << 0 << "0" << "10000";
        QTest::newRow("no purchase value") << none << QVariant(5) << QVariant(QDate(2020, 3, 15)) << c << "0" << "0" << c << 57
                                           << "0" << "0";
        // 123.45 * 0.05 is 6.172500000000001 in binary: the residual is shown as its value.
        QTest::newRow("residual not rounded") << QVariant(123.45) << QVariant(3) << QVariant(QDate(2024, 1, 10))
                                              << QDate(2024, 6, 10) << "6.1725" << "3.26" << QDate(2024, 6, 10) << 5 << "16.3"
                                              << "107.15";
    }
    void row()
    {
        QFETCH(QVariant, danJia);
        QFETCH(QVariant, years);
        QFETCH(QVariant, purchase);
        QFETCH(QDate, calculation);
        // The raw variants go through depreciationInput, so its reading of nulls, texts and
        // date-times is tested together with the calculation.
        const Depreciation d = ComputeDepreciation(depreciationInput(danJia, years, purchase), calculation);
        QTEST(money(d.CalCanZhi), "residual");
        QTEST(money(d.CalYueZheJiu), "monthly");
        QTEST(d.CalShiJiJiShuanRiQi, "countedTo");
        QTEST(d.months, "months");
        QTEST(money(d.CalLeiJiZheJiu), "accumulated");
        QTEST(money(d.CalJinZhi), "net");
    }

    void moneyText_data()
    {
        // Covers the text form that the other tests compare with: no trailing zeros, no exponent,
        // no sign on zero, and an empty text for NaN.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zero dropped") << 9499.80 << "9499.8";
        QTest::newRow("whole") << 500.0 << "500";
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -474.99 << "-474.99";
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("not a number") << qQNaN() << "";
    }
    void moneyText()
    {
        QFETCH(double, value);
        QTEST(Numbers::moneyText(value), "text");
    }

    // The total is kept in whole fen: adding 0.1 a hundred thousand times is 10000, where a
    // floating-point sum would show 10000.0000000188.
    void totalWithoutDrift()
    {
        // Adds 10 fen a hundred thousand times, then takes off 35 fen: 10000 - 0.35 = 9999.65. The
        // negative amount counts as a row too, hence 100001.
        DepreciationTotal total;
        for (int i = 0; i < 100000; ++i)
            total.add(0.1);
        total.add(-0.35);
        QCOMPARE(total.rows(), qint64(100001));
        QCOMPARE(total.text(), QStringLiteral("9999.65"));
        QCOMPARE(total.value(), 9999.65);
        // After clear the next amount starts from zero; -12.5 would show as 9987.15 if the old sum
        // survived.
        total.clear();
        QCOMPARE(total.text(), QStringLiteral("0"));
        total.add(-12.5);
        QCOMPARE(total.text(), QStringLiteral("-12.5"));
    }

    // Rows read from the instrument view on each back end: empty columns read as 0 or no date,
    // CanZhiLv plays no part, and the total is the sum of the rounded nets (three nets of
    // 0.004 count 0 each, not 0.01 together).
    void walkOverTheView_data() { TestDb::addBackends(); }
    void walkOverTheView()
    {
        TESSALY_OPEN_DB(db);
        auto add = [](int key, const QVariant &danJia, const QVariant &years, const QVariant &canZhiLv, const QVariant &purchase) {
            Sql::execute(QStringLiteral("INSERT INTO D_YiQiSheBei (BianHao, SheBeiBianHao, SheBeiMingCheng, DanJia, ZheJiuNianXian, "
                                        "CanZhiLv, GouRuRiQi) VALUES (:k, :code, :n, :d, :y, :r, :p)"),
                         {{":k", key}, {":code", QStringLiteral("A-%1").arg(key)}, {":n", QStringLiteral("万用表")},
                          {":d", danJia}, {":y", years}, {":r", canZhiLv}, {":p", purchase}});
        };
        // Null variants that still carry a type, so the bound parameter is a null number, integer
        // or date-time.
        const QVariant nullNumber(QMetaType::fromType<double>()), nullInt(QMetaType::fromType<int>()),
            nullDate(QMetaType::fromType<QDateTime>());
        // Keys 1 and 2 have residual rates of 0.1 and 0.5, yet both must show a residual of 500,
        // which is 5 percent. Key 3 has no figures at all, and keys 4 to 6 carry the tiny amounts
        // that test the rounding.
        add(1, 10000.0, 5, 0.1, QDateTime(QDate(2020, 3, 15), QTime(0, 0)));
        add(2, 10000.0, 5, 0.5, nullDate);
        add(3, nullNumber, nullInt, nullNumber, nullDate);
        for (int key : {4, 5, 6})
            add(key, 0.004, 0, 0.2, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));

        Sql q;
        q.setForwardOnly(true);
        // The order by key matters: the two expected lists below are compared by position.
        q.exec(QStringLiteral("SELECT DanJia, ZheJiuNianXian, GouRuRiQi, CanZhiLv FROM v_YiQiSheBei WHERE (BianHao > 0) "
                              "ORDER BY BianHao"));
        QStringList residuals, nets;
        DepreciationTotal total;
        while (q.next()) {
            const Depreciation d = ComputeDepreciation(depreciationInput(q.value(0), q.value(1), q.value(2)), QDate(2024, 12, 20));
            residuals << money(d.CalCanZhi);
            nets << money(d.CalJinZhi);
            total.add(d);
        }
        QCOMPARE(residuals, (QStringList{"500", "500", "0", "0.0002", "0.0002", "0.0002"}));
        QCOMPARE(nets, (QStringList{"975.19", "500.2", "0", "0", "0", "0"}));
        QCOMPARE(total.rows(), qint64(6));
        // 975.19 + 500.2 = 1475.39. Adding the unrounded nets would bring in 3 * 0.004 = 0.012 and
        // show 1475.4.
        QCOMPARE(total.text(), QStringLiteral("1475.39"));
    }
};

// The generated main runs the private slots. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestDepreciation)
#include "tst_depreciation.moc"
