/*
 * Finds domains, hosts and services on the local network through the Avahi daemon, as blocking
 * calls with a time limit. Each query builds its own Browse, starts a first lookup and calls
 * run(), which polls until no lookup owes an answer or the time is up. The callbacks run inside
 * that poll on the calling thread, start the follow-up lookups and collect results in the Browse,
 * so no locking is needed. When time runs out or the poll ends early, what was found so far is
 * returned.
 */
#include "platform/NetBrowser.h"
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/simple-watch.h>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>

namespace {
// Borrowed, not owned: whoever sets a browser must keep it alive until it is replaced. Null means
// the Avahi one.
NetBrowser *g_current = nullptr;

// One browse on a client of its own: the lookups still owing their answer (browsers before
// their all-for-now, resolvers before their result) and what was found. The client frees its
// lookups with it.
struct Browse {
    AvahiSimplePoll *poll = nullptr;
    AvahiClient *client = nullptr;
    // Keyed by the address of the lookup. A follow-up lookup is added before the one that led to
    // it is removed, so the set does not run empty between two stages.
    QSet<const void *> waiting;
    bool failed = false;
    QByteArray domain;   // of the service lookups; empty: the default domain
    QStringList domains;
    QSet<QString> types;
    QList<NetBrowser::Service> found;

    Browse()
    {
        poll = avahi_simple_poll_new();
        if (!poll) {
            failed = true;
            return;
        }
        // The client callback can already run inside this call, before client is assigned, so
        // onClient() touches nothing but failed.
        int error = 0;
        // Without a daemon this fails at once: nothing is waited for.
        client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0), &Browse::onClient, this, &error);
        if (!client)
            failed = true;
    }
    ~Browse()
    {
        // The client goes first, because its watches and timeouts live in the poll.
        if (client)
            avahi_client_free(client);
        if (poll)
            avahi_simple_poll_free(poll);
    }
    Browse(const Browse &) = delete;
    Browse &operator=(const Browse &) = delete;

    void started(const void *lookup)
    {
        // A lookup that could not be created is null and will never report; waiting for it would
        // use up the whole time limit.
        if (lookup)
            waiting.insert(lookup);
    }
    void finished(const void *lookup) { waiting.remove(lookup); }

    void run(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!failed && !waiting.isEmpty()) {
            // The limit covers the whole browse, not each wait: with 1000 ms and 300 gone, the
            // next poll may wait 700 at most.
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                break;
            // Not 0 means an error or a request to quit; a wait that merely times out returns 0
            // and the test above ends the loop.
            if (avahi_simple_poll_iterate(poll, int(left)) != 0)
                break;
        }
    }

    const char *domainArg() const { return domain.isEmpty() ? nullptr : domain.constData(); }

    void browseServices(const char *type)
    {
        started(avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type, domainArg(),
                                          AvahiLookupFlags(0), &Browse::onService, this));
    }

    static void onClient(AvahiClient *, AvahiClientState state, void *self)
    {
        if (state == AVAHI_CLIENT_FAILURE)
            static_cast<Browse *>(self)->failed = true;
    }

    static void onDomain(AvahiDomainBrowser *b, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                         const char *domain, AvahiLookupResultFlags, void *self)
    {
        auto *s = static_cast<Browse *>(self);
        if (event == AVAHI_BROWSER_NEW && domain) {
            const QString d = QString::fromUtf8(domain);
            // Domain names ignore case, so a "Local" from the network does not join the "local"
            // that domains() puts in first.
            const bool known = std::any_of(s->domains.cbegin(), s->domains.cend(), [&](const QString &x) {
                return x.compare(d, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                s->domains << d;
        } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
            s->finished(b);
        }
    }

    static void onType(AvahiServiceTypeBrowser *b, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                       const char *type, const char *, AvahiLookupResultFlags, void *self)
    {
        auto *s = static_cast<Browse *>(self);
        if (event == AVAHI_BROWSER_NEW && type) {
            const QString t = QString::fromUtf8(type);
            // The same type is announced once for each interface and protocol. One browse per type
            // is enough, as browseServices() covers all interfaces.
            if (!s->types.contains(t)) {
                s->types.insert(t);
                s->browseServices(type);
            }
        } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
            s->finished(b);
        }
    }

    static void onService(AvahiServiceBrowser *b, AvahiIfIndex interface, AvahiProtocol protocol,
                          AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
                          AvahiLookupResultFlags, void *self)
    {
        auto *s = static_cast<Browse *>(self);
        if (event == AVAHI_BROWSER_NEW) {
            // Resolved on the interface and protocol where it was seen, so a service visible on
            // two interfaces is resolved twice; onResolved() drops the repeat.
            s->started(avahi_service_resolver_new(s->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                                  AvahiLookupFlags(0), &Browse::onResolved, self));
        } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
            s->finished(b);
        }
    }

    static void onResolved(AvahiServiceResolver *r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                           const char *, const char *, const char *, const char *host, const AvahiAddress *,
                           uint16_t port, AvahiStringList *, AvahiLookupResultFlags, void *self)
    {
        auto *s = static_cast<Browse *>(self);
        if (event == AVAHI_RESOLVER_FOUND && host && *host) {
            const NetBrowser::Service found{QString::fromUtf8(host), int(port)};
            if (!s->found.contains(found))
                s->found << found;
        }
        // Success and failure both end here, or a name that fails to resolve would hold run()
        // until the time limit. The address is taken out of waiting before the free, since a later
        // lookup may be given the same one. Freeing also stops further reports from this resolver.
        s->finished(r);
        avahi_service_resolver_free(r);
    }
};
}

NetBrowser *NetBrowser::current()
{
    static AvahiNetBrowser avahi;
    return g_current ? g_current : &avahi;
}

void NetBrowser::setCurrent(NetBrowser *browser) { g_current = browser; }

QStringList AvahiNetBrowser::domains()
{
    Browse b;
    // Listed before anything can fail, so the result holds at least "local", even without a
    // daemon.
    b.domains << QStringLiteral("local");
    if (!b.failed) {
        b.started(avahi_domain_browser_new(b.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                           AVAHI_DOMAIN_BROWSER_BROWSE, AvahiLookupFlags(0), &Browse::onDomain, &b));
        b.run(m_timeoutMs);
    }
    return b.domains;
}

QStringList AvahiNetBrowser::hosts(const QString &domain)
{
    Browse b;
    if (!b.failed) {
        // Set before the lookup starts, because onType() later passes the same domain on to each
        // service browse.
        b.domain = domain.toUtf8();
        // The longest chain: types lead to services, and services to hosts, all within one time
        // limit.
        b.started(avahi_service_type_browser_new(b.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, b.domainArg(),
                                                 AvahiLookupFlags(0), &Browse::onType, &b));
        b.run(m_timeoutMs);
    }
    QStringList out;
    for (const Service &s : b.found) {
        // A host offering several services is found once for each; the first spelling is kept and
        // case is ignored, as in the sort below.
        const bool known = std::any_of(out.cbegin(), out.cend(), [&](const QString &x) {
            return x.compare(s.host, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            out << s.host;
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QList<NetBrowser::Service> AvahiNetBrowser::services(const QString &type)
{
    Browse b;
    if (!b.failed) {
        const QByteArray t = type.toUtf8();
        // The domain stays empty here, so the default one is searched. Results keep the order in
        // which they were resolved.
        b.browseServices(t.constData());
        b.run(m_timeoutMs);
    }
    return b.found;
}
