#include "WorldAddress.h"

#include <QHostAddress>

bool IsLocalHost(const QString &host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    // Only a literal IP address parses here and no name is looked up, so a host name other than
    // localhost counts as not local.
    const QHostAddress address(host);
    if (address.isNull()) return false;
    if (address.isLoopback()) return true;
    for (const char *net : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16",
                            "fc00::/7", "fe80::/10"})
        if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(net)))) return true;
    return false;
}

TWorldAddress ParseWorldAddress(const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const auto refused = [](const QString &why) { return TWorldAddress{QUrl(), why}; };
    if (!url.isValid() || url.host().isEmpty()) return refused("not an address");
    const QString scheme = url.scheme().toLower();
    if (scheme != "https" && scheme != "http") return refused("neither https:// nor http://");
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (url.path() != "" && url.path() != "/"))
        return refused("an address of a server has no name, path or query");
    if (scheme == "http" && !IsLocalHost(url.host()))
        return refused("http:// is only for this computer and the own network; use https://");
    // Built afresh, so a trailing slash is dropped; without a port in the text, port() is -1,
    // which leaves it unset here too.
    QUrl base;
    base.setScheme(scheme);
    base.setHost(url.host());
    base.setPort(url.port());
    return {base, {}};
}
