#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What the local network announces by DNS-SD: the browse domains, the hosts that announce
// services in a domain, and the hosts of one service type. Each call waits for the network's
// "all for now" or a time limit; no daemon, or any error, ends it quietly with what was found.
class NetBrowser {
public:
    struct Service {
        QString host;   // as announced, "dbhost.local"
        int port = 0;
        bool operator==(const Service &o) const { return host == o.host && port == o.port; }
    };

    virtual ~NetBrowser() = default;

    // The Avahi browser unless another was set.
    static NetBrowser *current();
    static void setCurrent(NetBrowser *browser);   // not owned; nullptr gives the Avahi one back

    // "local" first, then the other browse domains the network reports.
    virtual QStringList domains() = 0;
    // The hosts that announce any service in the domain, sorted, each once.
    virtual QStringList hosts(const QString &domain) = 0;
    // The hosts announcing the service type ("_postgresql._tcp") in the default domain, each
    // host and port once, in the order they answered.
    virtual QList<Service> services(const QString &type) = 0;
};

// Asks the Avahi daemon through libavahi-client.
class AvahiNetBrowser : public NetBrowser {
public:
    explicit AvahiNetBrowser(int timeoutMs = 2000) : m_timeoutMs(timeoutMs) {}
    QStringList domains() override;
    QStringList hosts(const QString &domain) override;
    QList<Service> services(const QString &type) override;

private:
    int m_timeoutMs;
};
