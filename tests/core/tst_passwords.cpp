/*
 * Checks the two stored forms of a password: the salted argon2id hash from PasswordHash and the
 * older, reversible text from ScramblePassword. The hash tests cover creation, verification,
 * damaged input and the decision to hash again with current settings. The scramble tests cover the
 * way there and back, the length limit and foreign input. The last test joins both through
 * PasswordHash::matches, which accepts either form.
 */
#include "core/PasswordHash.h"
#include "core/Scramble.h"

#include <QtTest>

class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    void hashAndVerify_data();
    void hashAndVerify();
    void hashIsSaltedAndEncoded();
    void garbageNeverVerifies_data();
    void garbageNeverVerifies();
    void needsRehash_data();
    void needsRehash();
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleProperties();
    void unscrambleForeign_data();
    void unscrambleForeign();
    void matchesEitherForm_data();
    void matchesEitherForm();
};

void TestPasswords::hashAndVerify_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("wrong");
    // The wrong password differs in the case of one letter. The next row drops the last character,
    // so a mere beginning must not be accepted either.
    QTest::newRow("ascii") << QStringLiteral("Secret#1") << QStringLiteral("secret#1");
    QTest::newRow("Chinese") << QStringLiteral("计量口令") << QStringLiteral("计量口");
    // An empty password can be hashed like another one, and a single blank does not count as
    // empty.
    QTest::newRow("empty password") << QString() << QStringLiteral(" ");
}

void TestPasswords::hashAndVerify()
{
    QFETCH(QString, plain);
    QFETCH(QString, wrong);
    const QString h = PasswordHash::hash(plain);
    QVERIFY(PasswordHash::isHash(h));
    QVERIFY(PasswordHash::verify(h, plain));
    QVERIFY(!PasswordHash::verify(h, wrong));
    // A fresh hash must meet the current settings, otherwise it would be due for renewal as soon
    // as it is stored.
    QVERIFY(!PasswordHash::needsRehash(h));
}

void TestPasswords::hashIsSaltedAndEncoded()
{
    const QString a = PasswordHash::hash(QStringLiteral("same"));
    const QString b = PasswordHash::hash(QStringLiteral("same"));
    // The same password gives two different texts because each hash has its own random salt.
    // Stored hashes therefore cannot be compared with each other, only verified.
    QVERIFY(a != b);
    QVERIFY2(a.startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$")), qPrintable(a));
    const QStringList parts = a.split(u'$');
    // The text begins with $, so the first part is empty. Then come the variant, the version, the
    // cost parameters, the salt at index 4 and the hash at index 5.
    QCOMPARE(parts.size(), 6);
    QCOMPARE(QByteArray::fromBase64(parts[4].toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(parts[5].toLatin1()).size(), 32);
}

void TestPasswords::garbageNeverVerifies_data()
{
    QTest::addColumn<QString>("stored");
    // The damaged rows start from a real hash of the very password the test tries, so a refusal
    // comes from the damage and not from a wrong password.
    const QString good = PasswordHash::hash(QStringLiteral("pw"));
    QTest::newRow("empty") << QString();
    QTest::newRow("plain text equal to the password") << QStringLiteral("pw");
    QTest::newRow("prefix only") << QStringLiteral("$argon2id$");
    QTest::newRow("truncated") << good.left(good.size() - 10);
    QString altered = good;
    // Taking the reference detaches altered from good, which stays intact for the rows after it.
    // The tenth character from the end lies inside the hash part, and the swap between A and B
    // changes it whatever it was.
    QChar &c = altered[altered.size() - 10];
    c = c == u'A' ? u'B' : u'A';
    QTest::newRow("hash altered") << altered;
    QTest::newRow("other variant") << QString(good).replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$"));
    // verify takes hashes only; a scrambled value of the right password is refused here and is
    // left to matches.
    QTest::newRow("scrambled form") << ScramblePassword(QStringLiteral("pw"), QString());
}

void TestPasswords::garbageNeverVerifies()
{
    QFETCH(QString, stored);
    QVERIFY(!PasswordHash::verify(stored, QStringLiteral("pw")));
}

void TestPasswords::needsRehash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("rehash");
    // The salt of 22 base64 characters stands for 16 bytes and the hash of 43 for 32 bytes, the
    // sizes that fresh hashes have. With both fixed, the parameters alone decide the result. No
    // password belongs to them, as needsRehash reads just the form.
    const QString salt = QStringLiteral("c29tZXNhbHRzb21lc2FsdA");
    const QString hash = QStringLiteral("aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
    auto form = [&](const QString &params) -> QString { return QStringLiteral("$argon2id$") + params + u'$' + salt + u'$' + hash; };
    QTest::newRow("current") << form(QStringLiteral("v=19$m=19456,t=2,p=1")) << false;
    // Costs above the current ones are kept, so a stronger hash is not replaced by a weaker one.
    QTest::newRow("stronger") << form(QStringLiteral("v=19$m=65536,t=3,p=4")) << false;
    QTest::newRow("less memory") << form(QStringLiteral("v=19$m=4096,t=2,p=1")) << true;
    QTest::newRow("fewer passes") << form(QStringLiteral("v=19$m=19456,t=1,p=1")) << true;
    QTest::newRow("old version") << form(QStringLiteral("v=16$m=19456,t=2,p=1")) << true;
    // Parameters are current, but 6 base64 characters hold just 4 bytes of salt, which is enough
    // to ask for a new hash.
    QTest::newRow("short salt") << QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$") + hash << true;
    // Text that cannot be read as a hash also asks for a new one, as do the scrambled and empty
    // values below.
    QTest::newRow("malformed") << QStringLiteral("$argon2id$v=19$m=lots") << true;
    QTest::newRow("scrambled form") << ScramblePassword(QStringLiteral("pw"), QString()) << true;
    QTest::newRow("empty") << QString() << true;
}

void TestPasswords::needsRehash()
{
    QFETCH(QString, stored);
    QFETCH(bool, rehash);
    QCOMPARE(PasswordHash::needsRehash(stored), rehash);
}

void TestPasswords::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii") << QStringLiteral("admin123") << QString();
    QTest::newRow("Chinese") << QStringLiteral("管理员口令") << QString();
    QTest::newRow("with key") << QStringLiteral("abc") << QStringLiteral("k");
    // A password that looks like a scrambled value must be scrambled again and come back whole,
    // not be taken as already done.
    QTest::newRow("prefix-like text") << QStringLiteral("~S1~00") << QString();
    // Each of these characters takes two UTF-16 units, so 10 of them fill 20 units, and 4 bytes in
    // UTF-8, 40 in total.
    QTest::newRow("20 UTF-16 units of 4-byte characters")
        << QString(QStringLiteral("\U0001F600")).repeated(10) << QString();
}

void TestPasswords::scrambleRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const QString s = ScramblePassword(text, key);
    QVERIFY(s != text);
    // Equal input gives equal output, unlike the salted hash.
    QCOMPARE(ScramblePassword(text, key), s); // deterministic
    QCOMPARE(UnscramblePassword(s, key), text);
    QVERIFY(s.size() <= 255);
}

void TestPasswords::scrambleProperties()
{
    // Empty stays empty in both directions, so an empty stored value can stand for the empty
    // password.
    QCOMPARE(ScramblePassword(QString(), QString()), QString());
    QCOMPARE(UnscramblePassword(QString(), QString()), QString());
    // The longest texts the password boxes take still fit UserPass (text of 255).
    QVERIFY(ScramblePassword(QString(20, QChar(0x9FA5)), QString()).size() <= 255);
    QVERIFY(ScramblePassword(QStringLiteral("aaaa"), QString()) != ScramblePassword(QStringLiteral("aaab"), QString()));
    QVERIFY(ScramblePassword(QStringLiteral("abc"), QString()) != ScramblePassword(QStringLiteral("abc"), QStringLiteral("k")));
}

void TestPasswords::unscrambleForeign_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain password") << QStringLiteral("admin");
    QTest::newRow("hash") << QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$abc$def");
    QTest::newRow("prefix only") << QStringLiteral("~S1~");
    QTest::newRow("odd digits") << QStringLiteral("~S1~ABC");
    QTest::newRow("not hex") << QStringLiteral("~S1~ZZ");
    // Prefix and digits are well formed here, 8 bytes as 16 hex digits, so the refusal has to come
    // from the bytes themselves.
    QTest::newRow("bytes that are not UTF-8") << QStringLiteral("~S1~") + QString::fromLatin1(QByteArray(8, '\xFF').toHex());
}

void TestPasswords::unscrambleForeign()
{
    QFETCH(QString, text);
    // Text that is no scrambled value gives an empty result, the same as for empty input. A caller
    // that must tell the two apart has to look at the stored text.
    QCOMPARE(UnscramblePassword(text, QString()), QString());
}

// What the login and the password change accept: a hash verified, an old scrambled value
// compared exactly (case and blanks count); an empty stored value is the empty password.
void TestPasswords::matchesEitherForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    // The sample password has a capital and a blank, so the rows can show that neither is folded
    // or trimmed.
    const QString hash = PasswordHash::hash(QStringLiteral("Pw 1"));
    const QString scrambled = ScramblePassword(QStringLiteral("Pw 1"), QString());
    QTest::newRow("hash, right") << hash << QStringLiteral("Pw 1") << true;
    QTest::newRow("hash, other case") << hash << QStringLiteral("pw 1") << false;
    QTest::newRow("scrambled, right") << scrambled << QStringLiteral("Pw 1") << true;
    QTest::newRow("scrambled, blank dropped") << scrambled << QStringLiteral("Pw1") << false;
    QTest::newRow("empty, empty") << QString() << QString() << true;
    QTest::newRow("empty, typed") << QString() << QStringLiteral("x") << false;
}

void TestPasswords::matchesEitherForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // The caller passes the stored text as it is; matches itself finds out which form it has.
    QCOMPARE(PasswordHash::matches(stored, typed), matches);
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
