/*
 * Pins down small free functions for text, numbers and dates with tables of inputs and expected
 * results. The text rules build on GBK, where a character outside ASCII counts as two bytes of
 * width, and cover cutting, full-width forms, filtering and splitting. The remaining tables cover
 * rounding, leap years, file extensions, month arithmetic and the date texts written to and read
 * from a database. Most tests are a pair: the _data slot fills the table, and its partner runs
 * once per row, fetching columns by name. The tests keep no state between them.
 */
#include "core/DateRules.h"
#include "core/Gbk.h"
#include "core/Numbers.h"
#include "core/TextRules.h"

#include <QtTest>

// Some slots share their name with the function under test. Inside the class the member hides the
// free function, so those calls need a leading :: to reach it.
class TestTextRules : public QObject
{
    Q_OBJECT

private slots:
    void gbkBytes_data();
    void gbkBytes();
    void gbkLeft_data();
    void gbkLeft();
    void fullWidth_data();
    void fullWidth();
    void fullWidthWholeRange();
    void keepChinese_data();
    void keepChinese();
    void splitTrimmed_data();
    void splitTrimmed();
    void roundToDecimals_data();
    void roundToDecimals();
    void leapYear_data();
    void leapYear();
    void fileKindCode_data();
    void fileKindCode();
    void addMonths_data();
    void addMonths();
    void dbDateTexts();
    void parseDbDateTime_data();
    void parseDbDateTime();
    void clock_data();
    void clock();
};

void TestTextRules::gbkBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::newRow("ascii") << QStringLiteral("Ab1 ") << QByteArray("Ab1 ") << 4;
    QTest::newRow("Chinese") << QStringLiteral("仪器") << QByteArray("\xD2\xC7\xC6\xF7") << 4;
    QTest::newRow("trail byte below 0x80") << QStringLiteral("丂") << QByteArray("\x81\x40") << 2;
    QTest::newRow("full-width A") << QStringLiteral("Ａ") << QByteArray("\xA3\xC1") << 2;
    // The length is not always the size of the encoded bytes: the euro sign encodes to one byte
    // but counts as two.
    QTest::newRow("euro, single byte 0x80") << QStringLiteral("€") << QByteArray("\x80") << 2;
    // The emoji shrinks to a single ? in the bytes yet counts as two in the length, so a and b
    // bring the total to 4.
    QTest::newRow("not in GBK becomes ?") << QStringLiteral("a\U0001F600b") << QByteArray("a?b") << 4;
}

void TestTextRules::gbkBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QCOMPARE(toGbk(text), bytes);
    QCOMPARE(gbkLength(text), length);
    // A ? in the bytes may stand for a character that was lost, and such a text cannot be decoded
    // back to the original.
    if (!bytes.contains('?'))
        QCOMPARE(fromGbk(bytes), text);
}

void TestTextRules::gbkLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("ab仪器") << 6 << QStringLiteral("ab仪器");
    QTest::newRow("cut between") << QStringLiteral("ab仪器") << 4 << QStringLiteral("ab仪");
    // The letters take 2 bytes and the first Chinese character brings that to 4. The next would
    // need 6, so the fifth byte stays unused.
    QTest::newRow("never half a character") << QStringLiteral("ab仪器") << 5 << QStringLiteral("ab仪");
    QTest::newRow("first character too wide") << QStringLiteral("仪a") << 1 << QString();
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
    // The letter takes 1 byte and the emoji needs 2 more, which passes the limit of 2. Cutting
    // between its two UTF-16 units would leave a broken string.
    QTest::newRow("surrogate pair kept whole") << QStringLiteral("a\U0001F600") << 2 << QStringLiteral("a");
}

void TestTextRules::gbkLeft()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, expected);
    // The leading :: is needed because this slot has the same name as the function under test.
    QCOMPARE(::gbkLeft(text, bytes), expected);
}

void TestTextRules::fullWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ideographic space A1A1") << QStringLiteral("a\u3000b") << QStringLiteral("a b");
    QTest::newRow("letters, digits A3xx") << QStringLiteral("ＡＢｚ０９") << QStringLiteral("ABz09");
    // These are A3A1 and A3FD. Taking 0x80 from the trail byte gives the ASCII codes 0x21 and
    // 0x7D.
    QTest::newRow("first and last of A3A1..") << QStringLiteral("！｝") << QStringLiteral("!}");
    // Here and for the full stop and the tilde, the ASCII character is reached from a form in row
    // A1, and the A3 form at its place stays as it is.
    QTest::newRow("dollar is A1E7") << QStringLiteral("＄") << QStringLiteral("$");
    QTest::newRow("A3A4 stays") << QStringLiteral("￥") << QStringLiteral("￥");
    QTest::newRow("full stop is A1A3") << QStringLiteral("。") << QStringLiteral(".");
    QTest::newRow("A3AE stays") << QStringLiteral("．") << QStringLiteral("．");
    QTest::newRow("tilde is A1AB") << QStringLiteral("～") << QStringLiteral("~");
    QTest::newRow("A3FE stays") << QStringLiteral("￣") << QStringLiteral("￣");
    QTest::newRow("colon, parentheses") << QStringLiteral("名称：（甲）") << QStringLiteral("名称:(甲)");
    // Only the full-width comma changes. The ideographic comma, a Chinese character with an ASCII
    // trail byte and the euro sign pass through.
    QTest::newRow("others stay") << QStringLiteral("、，x丂€") << QStringLiteral("、,x丂€");
}

void TestTextRules::fullWidth()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FullWidthToHalfWidth(text), expected);
}

void TestTextRules::fullWidthWholeRange()
{
    // Every A3A1..A3FE form maps to ASCII 33..126, except the three with other stand-ins.
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
        // Builds the two-byte GBK form and decodes it, so the loop covers all 94 trail bytes
        // without listing the characters.
        const QString c = fromGbk(QByteArray("\xA3") + char(trail));
        const QString half = FullWidthToHalfWidth(c);
        // Less 0x80, these trail bytes would give $, . and ~, the three characters that
        // FullWidthToHalfWidth() produces from row A1 instead.
        if (trail == 0xA4 || trail == 0xAE || trail == 0xFE)
            QCOMPARE(half, c);
        else
            QCOMPARE(half, QString(QChar(trail - 0x80)));
    }
}

void TestTextRules::keepChinese_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Full-width letters, punctuation and the ideographic space take two bytes in GBK as well, so
    // width alone does not make a character Chinese.
    QTest::newRow("full-width A, colon, space") << QStringLiteral("Ａ名称： ") << QStringLiteral("名称");
    QTest::newRow("label caption") << QStringLiteral("仪器名称：") << QStringLiteral("仪器名称");
    QTest::newRow("unit in brackets") << QStringLiteral("原值(元)") << QStringLiteral("原值元");
    QTest::newRow("full-width brackets too") << QStringLiteral("检定周期（月）") << QStringLiteral("检定周期月");
    // The trail byte of this character is 0x40, the code of @ in ASCII. Filtering byte by byte on
    // the high bit would keep only half of it.
    QTest::newRow("trail byte below 0x80 kept") << QStringLiteral("丂x") << QStringLiteral("丂");
    QTest::newRow("ascii only") << QStringLiteral("Name:") << QString();
}

void TestTextRules::keepChinese()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(KeepChineseChars(text), expected);
}

void TestTextRules::splitTrimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    // Pieces are trimmed first and dropped if nothing is left, so the blank piece in the middle
    // and the empty one at the end both vanish.
    QTest::newRow("blank and empty pieces") << QStringLiteral(" a, ,b ,") << QStringList{"a", "b"};
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("blank") << QStringLiteral("   ") << QStringList();
    QTest::newRow("separators only") << QStringLiteral(",,,") << QStringList();
    QTest::newRow("inner blanks kept") << QStringLiteral("计量 室,质检部") << QStringList{"计量 室", "质检部"};
    QTest::newRow("full-width comma is no separator") << QStringLiteral("a，b") << QStringList{"a，b"};
}

void TestTextRules::splitTrimmed()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitTrimmed(text, u','), pieces);
}

// The last kept place goes up once the rest reaches 0.45 of it, not 0.5. With two places 1.2446 is
// 124.46 hundredths and becomes 1.25, while 1.2444 is 124.44 and becomes 1.24. Negative numbers
// mirror positive ones, so -1.0045 gives -1.01.
void TestTextRules::roundToDecimals_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");
    QTest::newRow("-2.345") << -2.345 << 2 << -2.35;
    QTest::newRow("2.344") << 2.344 << 2 << 2.34;
    QTest::newRow("fraction .46 up") << 1.2446 << 2 << 1.25;
    QTest::newRow("fraction .44 down") << 1.2444 << 2 << 1.24;
    QTest::newRow("already round") << 12.5 << 2 << 12.5;
    QTest::newRow("no places") << 2.46 << 0 << 3.0;
    QTest::newRow("no places, .44") << 2.44 << 0 << 2.0;
    QTest::newRow("three places") << 0.12346 << 3 << 0.124;
    QTest::newRow("zero") << 0.0 << 2 << 0.0;
    QTest::newRow("large value") << 1234567.891 << 2 << 1234567.89;
    // The 0.45 boundary itself, which binary floating point holds just below it.
    QTest::newRow("boundary 1.2445") << 1.2445 << 2 << 1.25;
    QTest::newRow("boundary 1.0045") << 1.0045 << 2 << 1.01;
    QTest::newRow("boundary -1.0045") << -1.0045 << 2 << -1.01;
    QTest::newRow("below boundary 1.2444") << 1.2444 << 2 << 1.24;
    // 999.45 hundredths go up to 1000, so the carry runs through all the nines into a new digit.
    QTest::newRow("carry through nines") << 9.9945 << 2 << 10.0;
    QTest::newRow("no places, 2.45") << 2.45 << 0 << 3.0;
    // 0.44 of a hundredth is below the limit and leaves zero.
    QTest::newRow("small negative to zero") << -0.0044 << 2 << 0.0;
}

void TestTextRules::roundToDecimals()
{
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, but a relative margin around zero is
    // nothing, so rows expecting 0.0 need a true zero, of either sign.
    QCOMPARE(RoundToDecimals(x, n), expected);
}

// 1900 and 2100 divide by 100 but not by 400 and are common years; 2000 divides by 400 and is a
// leap year.
void TestTextRules::leapYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1900") << 1900 << false;
    QTest::newRow("2000") << 2000 << true;
    QTest::newRow("2024") << 2024 << true;
    QTest::newRow("2023") << 2023 << false;
    QTest::newRow("2100") << 2100 << false;
}

void TestTextRules::leapYear()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(LeapYear(year), leap);
}

void TestTextRules::fileKindCode_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("code");
    const char *exts[] = {".doc", ".docx", ".xls", ".xlsx", ".bmp", ".jpg", ".gif", ".pdf", ".exb", ".txt", ".rar", ".chm", ".dwg"};
    // Runs parallel to exts, 13 entries each. The loop is bounded by exts alone, so an extension
    // added there needs its code here at the same place.
    const int codes[] = {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (size_t i = 0; i < std::size(exts); ++i)
        QTest::newRow(exts[i]) << QString::fromLatin1(exts[i]) << codes[i];
    // The match is exact: it depends on case and needs the dot. Anything not in the list gives -1.
    QTest::newRow("upper case") << ".JPG" << -1;
    QTest::newRow("no dot") << "jpg" << -1;
    QTest::newRow("jpeg") << ".jpeg" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestTextRules::fileKindCode()
{
    QFETCH(QString, ext);
    QFETCH(int, code);
    QCOMPARE(FileKindCode(ext), code);
}

// The day is kept if the target month has it and otherwise drops to that month's last day. 31
// January plus 1 gives 29 February in 2024 but 28 February in 2023.
void TestTextRules::addMonths_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("31 Jan + 1, leap") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
    QTest::newRow("31 Jan + 1") << QDate(2023, 1, 31) << 1 << QDate(2023, 2, 28);
    QTest::newRow("31 Mar - 1") << QDate(2023, 3, 31) << -1 << QDate(2023, 2, 28);
    QTest::newRow("31 Aug + 1") << QDate(2023, 8, 31) << 1 << QDate(2023, 9, 30);
    // Twelve months are not simply the same day a year later: 2025 has no 29 February.
    QTest::newRow("29 Feb + 12") << QDate(2024, 2, 29) << 12 << QDate(2025, 2, 28);
    QTest::newRow("year change") << QDate(2023, 11, 15) << 3 << QDate(2024, 2, 15);
    QTest::newRow("zero months") << QDate(2023, 5, 31) << 0 << QDate(2023, 5, 31);
    QTest::newRow("invalid stays invalid") << QDate() << 1 << QDate();
}

void TestTextRules::addMonths()
{
    QFETCH(QDate, date);
    QFETCH(int, months);
    QFETCH(QDate, expected);
    QCOMPARE(addMonthsClamped(date, months), expected);
}

void TestTextRules::dbDateTexts()
{
    // The 999 milliseconds are cut off, not rounded up to second 03.
    QCOMPARE(dbDateTimeText(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 999))), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(dbDateTimeText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), QStringLiteral("2024-12-31 23:59:59"));
    // A date alone is still written with a time, midnight, so both functions give texts of the
    // same shape.
    QCOMPARE(dbDateText(QDate(2024, 3, 5)), QStringLiteral("2024-03-05 00:00:00"));
    // An invalid date or time gives an empty string, and parseDbDateTime() turns an empty string
    // back into an invalid value.
    QCOMPARE(dbDateTimeText(QDateTime()), QString());
    QCOMPARE(dbDateText(QDate()), QString());
}

void TestTextRules::parseDbDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 2));
    QTest::newRow("stored form") << "2024-03-05 09:07:02" << t;
    QTest::newRow("date alone") << "2024-03-05" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("ISO with T") << "2024-03-05T09:07:02" << t;
    QTest::newRow("ISO with milliseconds") << "2024-03-05T09:07:02.250" << t.addMSecs(250);
    // The expected value is converted with the time zone of the machine running the test, so the
    // row holds in any zone.
    QTest::newRow("UTC becomes local") << "2024-03-05T09:07:02Z"
                                       << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::UTC).toLocalTime();
    QTest::newRow("surrounding blanks") << " 2024-03-05 09:07:02 " << t;
    QTest::newRow("empty") << "" << QDateTime();
    // 2023 is not a leap year. The day is refused, not moved to 28 February or 1 March.
    QTest::newRow("no such day") << "2023-02-29" << QDateTime();
    QTest::newRow("wrong separator") << "2024/03/05 09:07:02" << QDateTime();
    QTest::newRow("garbage") << "yesterday" << QDateTime();
}

void TestTextRules::parseDbDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = ::parseDbDateTime(text);
    // Validity is compared first, since for texts that must be refused there is no date to check
    // further.
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        // Equality of QDateTime compares moments in time, so a result still marked as UTC would
        // pass the line above. This check demands local time.
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
    }
}

// Month and day are written without leading zeros, while hours, minutes and seconds have two
// digits on a 24-hour clock.
void TestTextRules::clock_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("single-digit month and day") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2))
                                                << QStringLiteral("2024年3月5日 09:07:02");
    QTest::newRow("two digits, afternoon") << QDateTime(QDate(2024, 12, 25), QTime(23, 0, 0))
                                           << QStringLiteral("2024年12月25日 23:00:00");
}

void TestTextRules::clock()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(clockText(time), text);
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
