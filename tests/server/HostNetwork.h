#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Hosts of a test's own, one network namespace each ("morvane-t-PID-HOST"), each with a cable
// (a veth pair) into a bridge in a switch namespace of its own, on 10.213.0.0/24. The
// machine's own namespace is never touched; everything made is removed when this goes.
class HostNetwork {
  public:
    HostNetwork();
    ~HostNetwork();
    HostNetwork(const HostNetwork &) = delete;
    HostNetwork &operator=(const HostNetwork &) = delete;

    // Whether namespaces can be made here (root, CAP_NET_ADMIN); the reason when not.
    static bool Possible(QString &why);
    // Namespaces left by runs of this suite whose process is gone, with what runs in them.
    static void RemoveStale();

    // The hosts, host i at 10.213.0.(10 + i); `client` also owns 10.214.0.0/16 (a client
    // address each, for the limits per address), which `proxy` routes back to it.
    bool Build(const QStringList &hosts, const QString &client, const QString &proxy,
               QString &error);
    // The calling thread, and the threads it starts after, into `host`'s namespace.
    bool Enter(const QString &host, QString &error);

    QStringList Launcher(const QString &host) const; // ip netns exec NAME
    QString Address(const QString &host) const;
    std::uint32_t HostOrder(const QString &host) const;
    static std::uint32_t ClientSource(int i); // 10.214.x.y

    // `host`'s cable out of the switch, and back in.
    bool Cut(const QString &host, QString &error);
    bool Mend(const QString &host, QString &error);
    // Packets between `a` and `b` lost on the way (each sends the other's to a router that
    // is not there), and the way back.
    bool Separate(const QString &a, const QString &b, QString &error);
    bool Join(const QString &a, const QString &b, QString &error);

  private:
    QString Namespace(const QString &host) const;
    bool Ip(const QStringList &arguments, QString &error) const;
    void Remove();

    QString prefix_;
    QStringList hosts_;
    QStringList made_; // namespaces made, to remove
    int home_ = -1;    // this process's own namespace, to go back to
};
