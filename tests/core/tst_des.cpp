/*
 * Tests the DES code at three levels: the bare block routine against known vectors, the folding of
 * a key string into eight bytes, and the string functions that turn text into hex and back. Text
 * goes through GBK, is padded to whole 8-byte blocks, encrypted and written as upper-case hex;
 * decryption reverses this and returns an empty string for malformed hex. Tests that do not need
 * fixed output use the build's own key from DesKeyString(), so they hold whatever that key is.
 */
#include "core/Des.h"
#include "core/Gbk.h"

#include <QtTest>

namespace {

// Takes at most 16 hex digits, because the copy does not check the end of the 8-byte block. Fewer
// digits leave the remaining bytes zero.
DesBlockBytes blockFromHex(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    DesBlockBytes out{};
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

QByteArray hexOf(const DesBlockBytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), 8).toHex().toUpper();
}

} // namespace

class TestDes : public QObject
{
    Q_OBJECT

private slots:
    void knownAnswer_data();
    void knownAnswer();
    void fold_data();
    void fold();
    void encryptVectors_data();
    void encryptVectors();
    void encryptLength_data();
    void encryptLength();
    void decryptMalformed_data();
    void decryptMalformed();
    void decryptLowerCase();
    void roundTrip_data();
    void roundTrip();
    void buildKey();
};

// Standard vectors, straight through the block routine with a full 8-byte key.
void TestDes::knownAnswer_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("FIPS 46 example") << QByteArray("133457799BBCDFF1") << QByteArray("0123456789ABCDEF")
                                     << QByteArray("85E813540F0AB405");
    QTest::newRow("zero output") << QByteArray("0E329232EA6D0D73") << QByteArray("8787878787878787")
                                 << QByteArray("0000000000000000");
    QTest::newRow("weak key, single bit") << QByteArray("0101010101010101") << QByteArray("95F8A5E5DD31D900")
                                          << QByteArray("8000000000000000");
}

void TestDes::knownAnswer()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const DesKey k = blockFromHex(key.constData());
    // Both directions use the same DESBlock(); only the subkeys made for the direction differ.
    // Checking each against the table, and not against the other, catches an error that would
    // cancel out in a round trip.
    QCOMPARE(hexOf(DESBlock(MakeDESSubkeys(k, DesDirection::Encrypt), blockFromHex(plain.constData()))), cipher);
    QCOMPARE(hexOf(DESBlock(MakeDESSubkeys(k, DesDirection::Decrypt), blockFromHex(cipher.constData()))), plain);
}

void TestDes::fold_data()
{
    QTest::addColumn<QByteArray>("keyString");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("empty") << QByteArray() << QByteArray("0000000000000000");
    QTest::newRow("two bytes fill bytes 1 and 2") << QByteArray("\xD4\xBF") << QByteArray("00D4BF0000000000");
    QTest::newRow("eighth byte goes to byte 0") << QByteArray("ABCDEFGH") << QByteArray("4841424344454647");
    // Byte n of the key string, counted from 1, is added to byte n mod 8. The ninth byte '9' (39)
    // therefore meets '1' (31) in byte 1 and gives 6A.
    QTest::newRow("ninth byte adds to byte 1") << QByteArray("123456789") << QByteArray("386A323334353637");
    // FF + 02 = 101 in hex, of which byte 1 keeps 01 and nothing carries into its neighbour. The
    // literal is split after FF because a hex escape would otherwise swallow the zeros that
    // follow.
    QTest::newRow("sum wraps at 256") << QByteArray("\xFF" "0000000\x02", 9) << QByteArray("3001303030303030");
}

void TestDes::fold()
{
    QFETCH(QByteArray, keyString);
    QFETCH(QByteArray, folded);
    QCOMPARE(hexOf(FoldDESKey(keyString)), folded);
}

// Vectors made with an independent DES implementation over the folded key 00D4BF0000000000.
void TestDes::encryptVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cipher");
    QTest::newRow("empty is one zero block") << QString() << QStringLiteral("9853AFA53B64DC76");
    QTest::newRow("ascii padded") << QStringLiteral("abc") << QStringLiteral("2AAB697B328F2949");
    // Four Chinese characters of two bytes each plus one digit make 9 bytes, so two blocks and 32
    // hex digits.
    QTest::newRow("GBK bytes, two blocks") << QStringLiteral("中文密码1")
                                           << QStringLiteral("3C2AAB25CA39CCFAAC53968015D23C05");
}

void TestDes::encryptVectors()
{
    QFETCH(QString, text);
    QFETCH(QString, cipher);
    const QByteArray key("\xD4\xBF");
    QCOMPARE(EncryptStrToHex(text, key), cipher);
    QCOMPARE(EncryptString(text, key), cipher);
    // The decrypted text must equal the input exactly, so the padding has to be removed again.
    QCOMPARE(DecryptHexStr(cipher, key), text);
}

void TestDes::encryptLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::newRow("0 bytes") << QString() << 16;
    // A text that fills its block exactly gets no extra padding block, yet an empty text still
    // produces one. 17 bytes need three blocks, hence 48 digits.
    QTest::newRow("8 bytes") << QStringLiteral("12345678") << 16;
    QTest::newRow("9 bytes") << QStringLiteral("123456789") << 32;
    QTest::newRow("4 Chinese = 8 bytes") << QStringLiteral("仪器设备") << 16;
    QTest::newRow("16 bytes") << QStringLiteral("1234567812345678") << 32;
    QTest::newRow("17 bytes") << QStringLiteral("12345678一二三四5") << 48;
}

void TestDes::encryptLength()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    const QString hex = EncryptStrToHex(text, DesKeyString());
    QCOMPARE(hex.size(), digits);
    QCOMPARE(hex, hex.toUpper());
}

void TestDes::decryptMalformed_data()
{
    QTest::addColumn<QString>("hex");
    // \"secret\" fits one block, so good has 16 digits. The rows spoil it by replacing one
    // character or by adding one at either end.
    const QString good = EncryptStrToHex(QStringLiteral("secret"), DesKeyString());
    QTest::newRow("empty") << QString();
    QTest::newRow("letter G") << QString(good).replace(3, 1, u'G');
    QTest::newRow("space") << u' ' + good;
    QTest::newRow("odd last char not hex") << good + u'z';
    // Unicode classes this character as a digit, so a check based on QChar::isDigit() would let it
    // through; only ASCII hex digits may pass.
    QTest::newRow("full-width digit") << QString(good).replace(0, 1, QStringLiteral("１"));
    QTest::newRow("sign inside") << QString(good).replace(4, 1, u'-');
}

void TestDes::decryptMalformed()
{
    QFETCH(QString, hex);
    QCOMPARE(DecryptHexStr(hex, DesKeyString()), QString());
}

void TestDes::decryptLowerCase()
{
    const QString hex = EncryptStrToHex(QStringLiteral("Pass中文word99"), DesKeyString());
    QCOMPARE(DecryptHexStr(hex.toLower(), DesKeyString()), QStringLiteral("Pass中文word99"));
}

void TestDes::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("empty") << QString() << DesKeyString();
    QTest::newRow("8 bytes exactly") << QStringLiteral("abcdefgh") << DesKeyString();
    QTest::newRow("16 digits + 8 lower") << QStringLiteral("12345678abcdefgh") << DesKeyString();
    // One byte for the letter puts 具 on bytes 8 and 9, across the block edge. Decoding from GBK
    // must wait until the decrypted blocks are joined.
    QTest::newRow("Chinese across a block edge") << QStringLiteral("a计量器具管理") << DesKeyString();
    QTest::newRow("full-width and symbols") << QStringLiteral("ＡＢ！@#￥%……&*（）") << DesKeyString();
    // Ten Chinese characters make a 20-byte key string, so folding goes round the eight key bytes
    // more than twice.
    QTest::newRow("long key string") << QStringLiteral("口令") << toGbk(QStringLiteral("一把很长的钥匙字符串"));
    QTest::newRow("empty key string") << QStringLiteral("x") << QByteArray();
}

void TestDes::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    QCOMPARE(DecryptHexStr(EncryptStrToHex(text, key), key), text);
}

void TestDes::buildKey()
{
    // The key comes from the build as hex; it must decode to at least one byte.
    QVERIFY(!DesKeyString().isEmpty());
    QVERIFY(EncryptStrToHex(QStringLiteral("x"), DesKeyString()) != EncryptStrToHex(QStringLiteral("x"), QByteArray()));
}

// Runs with a QCoreApplication only, since nothing here needs a display.
QTEST_GUILESS_MAIN(TestDes)
#include "tst_des.moc"
