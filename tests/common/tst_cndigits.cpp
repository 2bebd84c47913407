/*
 * Checks the conversion of integers and currency amounts to Chinese capital numerals, and the
 * alias list that TCnDigits keeps. The integer, amount and double cases are table-driven: a data
 * slot fills the rows and its partner passes each row to one conversion and compares the result.
 * The remaining slots build their own TCnDigits and depend on call order, since each check reads
 * the state left by the setters before it. No object is shared between slots.
 */
#include "common/CnDigits.h"
#include "core/CapitalDigits.h"
#include "core/Currency.h"
#include <QtTest>
#include <limits>
#include <algorithm>
#include <optional>

// Lets std::optional<qint64> be a test column, because QTest moves column values by metatype. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// The unit is a ten-thousandth of a yuan, so 123400 is 12.34.
Currency amount(qint64 tenThousandths) { return Currency::fromTenThousandths(tenThousandths); }
// Keep these lines unique and in code point order: aliasSorted expects setAlias to give back
// exactly this list.
const QStringList RepairWindowAlias = {"伍=五", "分=分", "叁=三", "壹=一", "拾=十", "捌=八", "时=点", "柒=七",
                                       "点=点", "玖=九", "秒=秒", "肆=四", "贰=二", "陆=六", "零=零"};
}

class TestCnDigits : public QObject {
    Q_OBJECT
private slots:
    void integers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("twoThousand");
        QTest::addColumn<bool>("omitOneTen");
        QTest::addColumn<QString>("text");
        // Digits are grouped by four, and a gap inside the number reads as a single 零: 100010000
        // is 壹亿零壹万, but 10005000 has no 零 because its last group starts with a thousands digit. 兆
        // stands for 10^16 here, so 10^12 is 壹万亿.
        const struct { qint64 v; const char *t; } plain[] = {
            {0, "零"},
            {10, "壹拾"},
            {15, "壹拾伍"},
            {101, "壹佰零壹"},
            {1010, "壹仟零壹拾"},
            {10010, "壹万零壹拾"},
            {100000, "壹拾万"},
            {101000, "壹拾万壹仟"},
            {10005000, "壹仟万伍仟"},
            {100000001, "壹亿零壹"},
            {100010000, "壹亿零壹万"},
            {1000000000000, "壹万亿"},
            {1000100000000, "壹万零壹亿"},
            {10000000000000000, "壹兆"},
            {8000000000000000000, "捌佰兆"},
            {8000000000000000001, ""},
            {std::numeric_limits<qint64>::max(), ""},
            {-25, "负贰拾伍"},
            {-8000000000000000000, "负捌佰兆"},
            {std::numeric_limits<qint64>::min(), ""},
        };
        for (const auto &r : plain)
            QTest::addRow("%lld", qlonglong(r.v)) << r.v << false << false << QString::fromUtf8(r.t);
        // twoThousand changes a 2 only before 仟, so 20000 stays 贰万. omitOneTen drops the 壹 of 壹拾
        // at the start or after 零 (1015 gives 壹仟零拾伍), but not straight after a hundreds digit
        // (115).
        const struct { qint64 v; bool two, omit; const char *t; } options[] = {
            {2500, true, false, "两仟伍佰"},
            {2000, true, false, "两仟"},
            {3000, true, false, "叁仟"},
            {20000, true, false, "贰万"},
            {-2500, true, false, "负两仟伍佰"},   // the sign stays
            {15, false, true, "拾伍"},
            {10, false, true, "拾"},
            {115, false, true, "壹佰壹拾伍"},
            {100000, false, true, "拾万"},
            {110000, false, true, "拾壹万"},
            {1015, false, true, "壹仟零拾伍"},
            {2015, true, true, "两仟零拾伍"},
        };
        // The options go into the row name, since values such as 15 also occur in the plain table
        // and would otherwise repeat a name.
        for (const auto &r : options)
            QTest::addRow("%lld%s%s", qlonglong(r.v), r.two ? " two-thousand" : "", r.omit ? " omit-one-ten" : "")
                << r.v << r.two << r.omit << QString::fromUtf8(r.t);
    }
    void integers()
    {
        QFETCH(qint64, value);
        QFETCH(bool, twoThousand);
        QFETCH(bool, omitOneTen);
        QTEST(IntToCnUpper(value, twoThousand, omitOneTen), "text");
    }

    void amounts_data()
    {
        QTest::addColumn<qint64>("tenThousandths");
        QTest::addColumn<QString>("text");
        // 整 closes an amount that has no fen: 5000 gives 伍角整, 500 just 伍分. The two qint64 limits
        // guard the rounding step, where adding half a fen before dividing would overflow.
        const struct { qint64 v; const char *t; } rows[] = {
            {0, "零元整"},
            {500, "伍分"},
            {5000, "伍角整"},
            {5500, "伍角伍分"},
            {10000, "壹元整"},
            {10500, "壹元零伍分"},
            {100000, "壹拾元整"},
            {105000, "壹拾元零伍角整"},
            {100500, "壹拾元零伍分"},
            {123400, "壹拾贰元叁角肆分"},
            {1001000, "壹佰元零壹角整"},
            {10000000100, "壹佰万元零壹分"},
            {-32000, "负叁元贰角整"},
            // Rounded to fen, halves away from zero, before the split.
            {1250, "壹角叁分"},
            {-1250, "负壹角叁分"},
            {1249, "壹角贰分"},
            {19999, "贰元整"},
            {99950, "壹拾元整"},
            {50, "壹分"},
            {49, "零元整"},
            {-49, "零元整"},
            {std::numeric_limits<qint64>::max(), "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
            {std::numeric_limits<qint64>::min(), "负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
        };
        for (const auto &r : rows)
            QTest::addRow("%lld", qlonglong(r.v)) << r.v << QString::fromUtf8(r.t);
    }
    void amounts()
    {
        QFETCH(qint64, tenThousandths);
        QTEST(CurrencyToCnUpper(amount(tenThousandths)), "text");
    }

    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<qint64>>("tenThousandths");
        QTest::newRow("0.1250") << 0.1250 << std::optional<qint64>(1250);
        QTest::newRow("1.9999") << 1.9999 << std::optional<qint64>(19999);
        QTest::newRow("half a ten-thousandth up") << 1.00005 << std::optional<qint64>(10001);
        QTest::newRow("negative half away") << -1.00005 << std::optional<qint64>(-10001);
        QTest::newRow("below half") << 1.00004 << std::optional<qint64>(10000);
        QTest::newRow("tiny") << 5e-324 << std::optional<qint64>(0);
        // Times 10000 this is -9223372036854775000, still inside qint64. The next row's value is
        // stored as 922337203685477.625, the nearest double, and its product exceeds the qint64
        // maximum.
        QTest::newRow("largest below the range") << -922337203685477.5 << std::optional<qint64>(-9223372036854775000);
        QTest::newRow("above the range") << 922337203685477.6 << std::optional<qint64>();
        QTest::newRow("far above") << 1e300 << std::optional<qint64>();
        QTest::newRow("NaN") << qQNaN() << std::optional<qint64>();
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(std::optional<qint64>, tenThousandths);
        const std::optional<Currency> c = Currency::fromDouble(value);
        // A mismatch ends the test here, so the dereference below is reached only when both
        // optionals hold a value.
        QCOMPARE(c.has_value(), tenThousandths.has_value());
        if (c)
            QCOMPARE(c->tenThousandths(), *tenThousandths);
    }

    void currencyValue()
    {
        TCnDigits cn;
        QVERIFY(cn.CnUpperDigits().isEmpty());
        cn.setCurrencyValue(amount(123400));
        QCOMPARE(cn.CnUpperDigits(), QStringLiteral("壹拾贰元叁角肆分"));
        QCOMPARE(cn.CurrencyValue(), amount(123400));
        cn.setCurrencyValue(amount(std::numeric_limits<qint64>::min()));
        QVERIFY(cn.CnUpperDigits().startsWith(QStringLiteral("负玖佰贰拾贰万")));
    }

    // Sorted by code point (U+F900 before U+20000, which UTF-16 order would swap), exact
    // duplicates ignored.
    void aliasSorted()
    {
        TCnDigits cn;
        // Seven lines go in and six come out: only the repeated "b=2" is dropped, "B=2" counts as
        // different, and the empty line is kept and sorts first.
        cn.setAlias({QStringLiteral("b=2"), QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("B=2"),
                     QStringLiteral("\U00020000=x"), QStringLiteral("\uF900=y"), QString()});
        QCOMPARE(cn.Alias(), (QStringList{QString(), QStringLiteral("B=2"), QStringLiteral("a=1"), QStringLiteral("b=2"),
                                          QStringLiteral("\uF900=y"), QStringLiteral("\U00020000=x")}));
        cn.setAlias(RepairWindowAlias);
        QCOMPARE(cn.Alias(), RepairWindowAlias);
    }

    // Yes adds "c=" for each table character without a line and changes none; no takes out
    // every blank line and every line ending in "=".
    void defaultAlias()
    {
        TCnDigits cn;
        cn.setAlias(RepairWindowAlias + QStringList{QStringLiteral("元=圆"), QStringLiteral("甲=乙")});
        cn.setDefaultAlias(true);
        QVERIFY(cn.DefaultAlias());
        // Taking out the lines that were set leaves just those the call added.
        QStringList added = cn.Alias();
        for (const QString &line : RepairWindowAlias + QStringList{QStringLiteral("元=圆"), QStringLiteral("甲=乙")})
            QVERIFY2(added.removeOne(line), qPrintable(line));
        QStringList expected;
        for (const char *c : {"两", "负", "佰", "仟", "万", "亿", "兆", "角", "整", "年", "月", "日"})
            expected << QString::fromUtf8(c) + u'=';
        // Plain QString order is enough here, as these characters all lie below the surrogate
        // range, where UTF-16 and code point order agree.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(added, expected);
        // Switching it on a second time must add nothing: 15 + 2 + 12 lines remain.
        cn.setDefaultAlias(true);
        QCOMPARE(cn.Alias().size(), RepairWindowAlias.size() + 2 + expected.size());

        // "x=y=" shows that the ending alone decides removal, even with text after the first "=".
        cn.setAlias(cn.Alias() + QStringList{QStringLiteral("  "), QStringLiteral("x=y=")});
        cn.setDefaultAlias(false);
        QVERIFY(!cn.DefaultAlias());
        QStringList kept = RepairWindowAlias + QStringList{QStringLiteral("元=圆"), QStringLiteral("甲=乙")};
        std::sort(kept.begin(), kept.end());
        QCOMPARE(cn.Alias(), kept);
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCnDigits)
#include "tst_cndigits.moc"
