#include "platform/NetBrowser.h"
#include <QTemporaryDir>
#include <QtTest>

class TestNetBrowser : public QObject {
    Q_OBJECT
private slots:
    // No daemon to ask (the system bus is not there): every browse ends at once and quietly with
    // what it has, the domain "local".
    void withoutDaemon()
    {
        QTemporaryDir dir;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.filePath(QStringLiteral("no-bus")).toUtf8());
        AvahiNetBrowser avahi;
        QCOMPARE(avahi.domains(), QStringList{QStringLiteral("local")});
        QCOMPARE(avahi.hosts(QStringLiteral("local")), QStringList());
        QVERIFY(avahi.services(QStringLiteral("_postgresql._tcp")).isEmpty());
        QCOMPARE(NetBrowser::current()->domains(), QStringList{QStringLiteral("local")});
    }
};

QTEST_GUILESS_MAIN(TestNetBrowser)
#include "tst_netbrowser.moc"
