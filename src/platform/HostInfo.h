#pragma once
#include <QString>
#include <QStringList>

// This computer's name; empty when it cannot be had.
QString GetComputerNameStr();

// IPv4 addresses in dotted form. An empty name (or this computer's own name) lists the
// addresses of this computer's interfaces, non-loopback ones first; another name is looked up.
// Empty when there is none or the lookup fails.
QStringList GetLocalIPList(const QString &hostName = {});

// Hardware address of the first non-loopback adapter that has one, as "00-1A-2B-3C-4D-5E";
// empty when there is none.
QString GetAdapterMAC();
