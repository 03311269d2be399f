#pragma once

#include <QString>
#include <QUrl>

// The world table's address as the player gives it: https://host[:port], or http:// on this
// computer or the own network (loopback and private addresses), where no one else reads
// along. Empty url with why for anything else.
struct TWorldAddress {
    QUrl url;    // scheme, host and port only
    QString why; // why the address is not taken
};
TWorldAddress ParseWorldAddress(const QString &text);

// Whether a host is this computer or on a private network (RFC 1918, link-local, IPv6 ULA).
bool IsLocalHost(const QString &host);
