/*
 * Checks that IniFile reads settings without regard to case and changes as little of the file as
 * possible when saving. The tests write exact bytes to a temporary file, edit it through setValue
 * and save, and then compare the raw bytes, the inode or the access rights. Edits stay in memory
 * until save, so a test that looks at the file must save first. The fixture path is shared by the
 * tests, and init clears it before each run.
 */
#include "core/Gbk.h"
#include "core/IniFile.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Holds the temporary directory and the one settings path. QTemporaryDir removes the directory
// together with the test object.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void minimalRewrite();
    void unchangedValueWritesNothing();
    void newKeysAndSections();
    void createsNewFile();
    void anotherUsersFileKeepsItsRights();
    void encodings_data();
    void encodings();
    void valueOutsideGbkKeepsText();
    void refusesWhatTheFormatCannotHold_data();
    void refusesWhatTheFormatCannotHold();

private:
    // Replaces the fixture with the given bytes and returns its path, so a call can stand directly
    // in the IniFile constructor.
    QString write(const QByteArray &bytes);
    // Returns the raw bytes, without any text conversion, so that line ends and encodings can be
    // compared.
    QByteArray read() const;
    QTemporaryDir m_dir;
    QString m_path;
};

// Holds the cases that a rewrite could spoil: comments, CRLF ends, blanks around a key and its
// value, an empty value, and a blank line between sections. Several tests derive their expected
// bytes from it by replacing exact pieces, so a change here can break those replacements.
const QByteArray sample = QByteArrayLiteral(
    "; settings of the register\r\n"
    "[DataBaseConnect]\r\n"
    "DatabaseType=0\r\n"
    "  DatabasePath = D:\\data\\a.db  \r\n"
    "PassWord=\r\n"
    "\r\n"
    "[System]\r\n"
    "AutoStartService=ON\r\n"
    "; trailing comment\r\n");

void TestIniFile::init()
{
    // Qt Test calls init before each test function and each data row. Removing the file keeps one
    // run's content and rights out of the next, and lets createsNewFile start without a file.
    m_path = m_dir.filePath(QStringLiteral("ConfigParam.ini"));
    QFile::remove(m_path);
}

QString TestIniFile::write(const QByteArray &bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk before a caller opens
    // the path.
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    f.write(bytes);
    return m_path;
}

QByteArray TestIniFile::read() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void TestIniFile::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as written") << "DataBaseConnect" << "DatabaseType" << "0";
    QTest::newRow("lower case") << "databaseconnect" << "databasetype" << "0";
    QTest::newRow("upper case section") << "SYSTEM" << "AutoStartService" << "ON";
    QTest::newRow("blanks around key and value") << "DataBaseConnect" << "databasepath" << "D:\\data\\a.db";
    // A key that is present with nothing after the = gives an empty text, not the default.
    QTest::newRow("present but empty") << "DataBaseConnect" << "PassWord" << "";
    QTest::newRow("missing key") << "DataBaseConnect" << "ServerName" << "<default>";
    QTest::newRow("key of another section") << "System" << "DatabaseType" << "<default>";
    QTest::newRow("missing section") << "Other" << "DatabaseType" << "<default>";
}

void TestIniFile::lookupIgnoresCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    IniFile ini(write(sample));
    // The default is a text that does not occur in the sample, so a found empty value and a
    // missing key can be told apart.
    QCOMPARE(ini.value(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::minimalRewrite()
{
    IniFile ini(write(sample));
    // Section and key are given in another case than in the file. The lines must be found and
    // changed in place, keeping the file's own spelling.
    QVERIFY(ini.setValue(QStringLiteral("DATABASECONNECT"), QStringLiteral("password"), QStringLiteral("0A1B")));
    QVERIFY(ini.setValue(QStringLiteral("system"), QStringLiteral("AUTOSTARTSERVICE"), QStringLiteral("OFF")));
    QVERIFY(ini.save());
    QByteArray expected = sample;
    expected.replace("PassWord=\r\n", "PassWord=0A1B\r\n");
    expected.replace("AutoStartService=ON", "AutoStartService=OFF");
    // Comparing the whole file also proves that the comments, the blank line and the padded
    // DatabasePath line were left as they were.
    QCOMPARE(read(), expected);

    // Re-read sees the new values.
    IniFile again(m_path);
    QCOMPARE(again.value(QStringLiteral("DataBaseConnect"), QStringLiteral("PassWord")), QStringLiteral("0A1B"));
    QCOMPARE(again.value(QStringLiteral("System"), QStringLiteral("AutoStartService")), QStringLiteral("OFF"));
}

void TestIniFile::unchangedValueWritesNothing()
{
    // LF endings and no final line end, to see that nothing gets normalised.
    const QByteArray bytes("[system]\nAutoStartService=ON\nWakeNums=");
    IniFile ini(write(bytes));
    // The inode is taken before the edits. Equal bytes alone would not show whether the file had
    // been rewritten.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &before), 0);
    QVERIFY(ini.setValue(QStringLiteral("System"), QStringLiteral("AutoStartService"), QStringLiteral("ON")));
    QVERIFY(ini.setValue(QStringLiteral("System"), QStringLiteral("WakeNums"), QString()));
    // An assignment that changes nothing still returns true; false is for refused input.
    QVERIFY(ini.setValue(QStringLiteral("System"), QStringLiteral("Missing"), QString())); // missing counts as empty
    QVERIFY(!ini.isModified());
    QVERIFY(ini.save());
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino); // an atomic save would have replaced the file
    QCOMPARE(read(), bytes);

    // Values compare case-sensitively.
    QVERIFY(ini.setValue(QStringLiteral("system"), QStringLiteral("autostartservice"), QStringLiteral("on")));
    QVERIFY(ini.isModified());
    QVERIFY(ini.save());
    // Even after a real change the LF ends stay and the last line gets no line end.
    QCOMPARE(read(), QByteArray("[system]\nAutoStartService=on\nWakeNums="));
}

void TestIniFile::newKeysAndSections()
{
    IniFile ini(write(sample));
    QVERIFY(ini.setValue(QStringLiteral("databaseconnect"), QStringLiteral("ServerName"), QStringLiteral("db1")));
    QVERIFY(ini.setValue(QStringLiteral("Extra"), QStringLiteral("Key"), QStringLiteral("v")));
    QVERIFY(ini.save());
    QByteArray expected = sample;
    // A new key goes after the last entry of its section and before the blank line that separates
    // it from the next one. A new section goes to the end of the file, behind the trailing
    // comment, with CRLF like the rest.
    expected.replace("PassWord=\r\n", "PassWord=\r\nServerName=db1\r\n");
    expected += "[Extra]\r\nKey=v\r\n";
    QCOMPARE(read(), expected);
}

void TestIniFile::createsNewFile()
{
    {
        IniFile ini(m_path);
        // A path with no file behind it acts as an empty settings file: lookups give the default
        // and save succeeds.
        QCOMPARE(ini.value(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabaseType"), QStringLiteral("none")),
                 QStringLiteral("none"));
        QVERIFY(ini.save());
        QVERIFY(!QFile::exists(m_path)); // nothing changed, nothing written
        QVERIFY(ini.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabaseType"), QStringLiteral("1")));
        QVERIFY(ini.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("ServerName"), QStringLiteral("服务器")));
        QVERIFY(ini.save());
    }
    // A new file gets CRLF line ends and GBK text, with the keys in the order they were set.
    QCOMPARE(read(), QByteArray("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=") + toGbk(QStringLiteral("服务器"))
                         + QByteArray("\r\n"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits. A new file
    // must be open to its owner alone.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));

    // An existing file with wider rights is narrowed when saved.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    IniFile again(m_path);
    // The value has to differ from the stored 1, as an unchanged one would write nothing and leave
    // the wider rights in place.
    QVERIFY(again.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabaseType"), QStringLiteral("0")));
    QVERIFY(again.save());
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
}

// A settings file shared by another user stays readable to them when this user saves it.
void TestIniFile::anotherUsersFileKeepsItsRights()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    write(sample);
    const QByteArray name = QFile::encodeName(m_path);
    // The rights are set while the file still belongs to this user, then the file is given away.
    // Both calls are checked, since the test proves nothing without them.
    QCOMPARE(::chmod(name.constData(), 0644), 0);
    QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    IniFile ini(m_path);
    QVERIFY(ini.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabaseType"), QStringLiteral("1")));
    QVERIFY(ini.save());
    struct stat st {};
    QCOMPARE(::stat(name.constData(), &st), 0);
    // In contrast to a file of one's own, which is narrowed to 0600, the 0644 stays, so the other
    // user can go on reading.
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    QVERIFY(read().contains("DatabaseType=1\r\n"));
}

void TestIniFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    // The existing path holds Chinese characters, so its bytes differ between GBK and UTF-8 and
    // show which one the file uses. A file of plain ASCII could not tell them apart.
    const QString path = QStringLiteral("D:\\数据\\台帐.db");
    const QString name = QStringLiteral("计量室");
    QTest::newRow("GBK stays GBK")
        << QByteArray("[DataBaseConnect]\r\nDatabasePath=" + toGbk(path) + "\r\n")
        << QByteArray("[DataBaseConnect]\r\nDatabasePath=" + toGbk(path) + "\r\nServerName=" + toGbk(name) + "\r\n");
    QTest::newRow("UTF-8 stays UTF-8")
        << QByteArray("[DataBaseConnect]\r\nDatabasePath=" + path.toUtf8() + "\r\n")
        << QByteArray("[DataBaseConnect]\r\nDatabasePath=" + path.toUtf8() + "\r\nServerName=" + name.toUtf8() + "\r\n");
    // This row also uses LF ends: the added line must follow the file's own line end, and the mark
    // must stay at the front.
    QTest::newRow("UTF-8 mark kept")
        << QByteArray("\xEF\xBB\xBF[DataBaseConnect]\nDatabasePath=" + path.toUtf8() + "\n")
        << QByteArray("\xEF\xBB\xBF[DataBaseConnect]\nDatabasePath=" + path.toUtf8() + "\nServerName=" + name.toUtf8() + "\n");
}

void TestIniFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    IniFile ini(write(bytes));
    // The old value must read correctly before the edit, as a wrongly decoded text could still be
    // written back as the same bytes.
    QCOMPARE(ini.value(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabasePath")), QStringLiteral("D:\\数据\\台帐.db"));
    QVERIFY(ini.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("ServerName"), QStringLiteral("计量室")));
    QVERIFY(ini.save());
    QCOMPARE(read(), expected);
}

void TestIniFile::valueOutsideGbkKeepsText()
{
    // GBK has no emoji; writing "?" would lose the path, so the file goes to UTF-8 whole.
    const QString path = QStringLiteral("/home/u/\U0001F600/台帐.db");
    IniFile ini(write("[DataBaseConnect]\r\nServerName=" + toGbk(QStringLiteral("计量室")) + "\r\n"));
    QVERIFY(ini.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabasePath"), path));
    QVERIFY(ini.save());
    IniFile again(m_path);
    QCOMPARE(again.value(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabasePath")), path);
    // The untouched ServerName was GBK on disk and must be converted along with the new path; one
    // file cannot mix both encodings.
    QCOMPARE(again.value(QStringLiteral("DataBaseConnect"), QStringLiteral("ServerName")), QStringLiteral("计量室"));
}

void TestIniFile::refusesWhatTheFormatCannotHold_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it stands, this value would end its line and add a second section with
    // DatabaseType=1. The test therefore checks at the end that DatabaseType still reads 0.
    QTest::newRow("line break in value") << "DataBaseConnect" << "ServerName" << "x\r\n[DataBaseConnect]\r\nDatabaseType=1";
    QTest::newRow("line break in key") << "DataBaseConnect" << "a\nb" << "v";
    // The line a=b=v would read back as key a with the value b=v. In the same way, a ] inside a
    // section name would end the header early.
    QTest::newRow("= in key") << "DataBaseConnect" << "a=b" << "v";
    QTest::newRow("empty key") << "DataBaseConnect" << "" << "v";
    QTest::newRow("] in section") << "a]b" << "k" << "v";
}

void TestIniFile::refusesWhatTheFormatCannotHold()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    IniFile ini(write(sample));
    QVERIFY(!ini.setValue(section, key, value));
    // A refusal must leave no trace: the object stays unmodified, so a later save would not write
    // the file.
    QVERIFY(!ini.isModified());
    QCOMPARE(ini.value(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabaseType")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
