#pragma once
#include "platform/NetBrowser.h"
#include <QMap>
#include <functional>

// Answers for the network browser, installed while it lives; records each call. duringCall runs
// inside each call, while the window waits on the network.
class FakeNetBrowser : public NetBrowser {
public:
    FakeNetBrowser() { NetBrowser::setCurrent(this); }
    ~FakeNetBrowser() override { NetBrowser::setCurrent(nullptr); }

    QStringList otherDomains;                  // reported besides "local"
    QMap<QString, QStringList> hostsByDomain;
    QMap<QString, QList<Service>> servicesByType;
    std::function<void()> duringCall;
    QStringList calls;

    QStringList domains() override
    {
        seen(QStringLiteral("domains"));
        return QStringList{QStringLiteral("local")} + otherDomains;
    }
    QStringList hosts(const QString &domain) override
    {
        seen(QStringLiteral("hosts ") + domain);
        return hostsByDomain.value(domain);
    }
    QList<Service> services(const QString &type) override
    {
        seen(QStringLiteral("services ") + type);
        return servicesByType.value(type);
    }

private:
    void seen(const QString &call)
    {
        calls << call;
        if (duringCall)
            duringCall();
    }
};
