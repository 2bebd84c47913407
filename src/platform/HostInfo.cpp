/*
 * Answers questions about the computer's name and network addresses through Qt. The address list
 * comes either from the local interfaces or from a name lookup, and both ways filter and sort the
 * results alike. Nothing is cached, so each call asks the system again.
 */
#include "platform/HostInfo.h"
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>

QString GetComputerNameStr()
{
    return QSysInfo::machineHostName();
}

QStringList GetLocalIPList(const QString &hostName)
{
    QStringList outer, loopback;
    const QString name = hostName.trimmed();
    // The computer's own name is answered from its interfaces, without a lookup. Adapters that are
    // down are left out.
    if (name.isEmpty() || name.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0) {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &nic : interfaces) {
            if (!nic.flags().testFlag(QNetworkInterface::IsUp))
                continue;
            for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
                const QHostAddress a = entry.ip();
                if (a.protocol() != QAbstractSocket::IPv4Protocol)
                    continue;
                QStringList &into = a.isLoopback() ? loopback : outer;
                if (!into.contains(a.toString()))
                    into << a.toString();
            }
        }
    } else {
        // This lookup blocks until it is answered or fails, so a slow name server holds up the
        // calling thread.
        const QHostInfo info = QHostInfo::fromName(name);
        if (info.error() != QHostInfo::NoError)
            return {};
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // Two lists keep loopback addresses behind the others while each keeps the order
            // found; an address met twice is listed once.
            QStringList &into = a.isLoopback() ? loopback : outer;
            if (!into.contains(a.toString()))
                into << a.toString();
        }
    }
    return outer + loopback;
}

// Adapters that are down count too, unlike in GetLocalIPList(). The result follows the order in
// which Qt lists the interfaces.
QString GetAdapterMAC()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // Qt gives "00:1a:2b:..."; some adapter kinds have longer or empty addresses.
        const QStringList parts = nic.hardwareAddress().split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() < 6)
            continue;
        QStringList bytes;
        bool ok = true, allZero = true;
        // Only the first six bytes of a longer address are used. A part that is not a hex byte
        // ends the loop and rejects the adapter, as six zero bytes do.
        for (int i = 0; i < 6 && ok; ++i) {
            const uint v = parts.at(i).toUInt(&ok, 16);
            ok = ok && v <= 0xFF;
            allZero = allZero && v == 0;
            bytes << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        }
        if (ok && !allZero)
            return bytes.join(QLatin1Char('-'));
    }
    return {};
}
