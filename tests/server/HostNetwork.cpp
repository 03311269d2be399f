/*
 * Lays out a small test network by running the `ip` tool and, for moving threads, `setns`. Build
 * makes the namespaces, the bridge and the cables, and records the host list that Address and
 * HostOrder count from, so those two mean something only after it. Cut, Mend, Separate and Join
 * then change links or routes on the standing network. Names carry the process id, which keeps
 * runs apart and lets RemoveStale tell a dead run's namespaces from a live one's.
 */
#include "HostNetwork.h"

#include <QDir>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

// RemoveStale matches names by this stem and reads the pid right after it, so names have to stay
// stem, pid, '-', rest.
const QString stem = QStringLiteral("morvane-t-");
const QString switchHost = QStringLiteral("switch");
// A neighbour on the subnet nobody answers for: packets routed to it are lost.
const QString ghost = QStringLiteral("10.213.0.250");

// Runs one `ip` command to its end, with stderr merged in so that `error` carries ip's own
// message. `error` is written only on failure.
bool RunIp(const QStringList &arguments, QString &error) {
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start(QStringLiteral("ip"), arguments);
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit ||
        ip.exitCode() != 0) {
        // Needed after a timeout, when ip is still running; the second wait also collects its last
        // output.
        ip.kill();
        ip.waitForFinished(2000);
        error = "ip " + arguments.join(' ') + ": " + QString::fromLocal8Bit(ip.readAll()).trimmed();
        return false;
    }
    return true;
}

// What runs in namespace `name`, killed: only namespaces of this suite's own come here.
void KillInside(const QString &name) {
    QProcess ip;
    ip.start(QStringLiteral("ip"), {"netns", "pids", name});
    if (!ip.waitForFinished(10000)) return;
    // One pid a line. The empty piece after the last newline becomes 0, and kill(0, ...) would hit
    // the suite's own process group, hence the bound.
    for (const QByteArray &line : ip.readAll().split('\n'))
        if (const int pid = line.trimmed().toInt(); pid > 1) ::kill(pid, SIGKILL);
}

} // namespace

HostNetwork::HostNetwork() : prefix_(stem + QString::number(::getpid()) + '-') {}

HostNetwork::~HostNetwork() {
    Remove();
}

bool HostNetwork::Possible(QString &why) {
    if (::geteuid() != 0) {
        why = QStringLiteral("network namespaces need root (CAP_NET_ADMIN, CAP_SYS_ADMIN)");
        return false;
    }
    // Being root is not enough in some containers, so one namespace is really made and deleted.
    // Its name has the usual form, so RemoveStale can find it if it is left over.
    const QString probe = stem + QString::number(::getpid()) + QStringLiteral("-probe");
    QString error;
    if (!RunIp({"netns", "add", probe}, error)) {
        why = QStringLiteral("network namespaces cannot be made here: ") + error;
        return false;
    }
    RunIp({"netns", "del", probe}, error);
    return true;
}

void HostNetwork::RemoveStale() {
    const QStringList names =
        QDir(QStringLiteral("/run/netns")).entryList({stem + '*'}, QDir::Files);
    for (const QString &name : names) {
        // With "4242-db" after the stem, the section before the first '-' gives 4242; text that is
        // no number gives 0 and counts as stale.
        const int pid = name.mid(stem.size()).section('-', 0, 0).toInt();
        // Signal 0 only asks whether the process exists. Just ESRCH means it is gone; a refusal
        // such as EPERM still means a living process.
        if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
            KillInside(name);
            QString error;
            RunIp({"netns", "del", name}, error);
        }
    }
}

QString HostNetwork::Namespace(const QString &host) const {
    return prefix_ + host;
}

bool HostNetwork::Ip(const QStringList &arguments, QString &error) const {
    return RunIp(arguments, error);
}

QStringList HostNetwork::Launcher(const QString &host) const {
    return {"ip", "netns", "exec", Namespace(host)};
}

// The third host, index 2, is 10.213.0.12. The host must be in the list given to Build, and up to
// 240 hosts stay below the ghost at .250.
QString HostNetwork::Address(const QString &host) const {
    return QStringLiteral("10.213.0.%1").arg(10 + hosts_.indexOf(host));
}

std::uint32_t HostNetwork::HostOrder(const QString &host) const {
    return (10u << 24) | (213u << 16) | std::uint32_t(10 + hosts_.indexOf(host));
}

std::uint32_t HostNetwork::ClientSource(int i) {
    return (10u << 24) | (214u << 16) | std::uint32_t(((i / 250) % 250) << 8) |
           std::uint32_t(i % 250 + 1);
}

bool HostNetwork::Build(const QStringList &hosts, const QString &client, const QString &proxy,
                        QString &error) {
    hosts_ = hosts;
    const QString sw = Namespace(switchHost);
    for (const QString &host : QStringList{switchHost} + hosts) {
        if (!Ip({"netns", "add", Namespace(host)}, error)) return false;
        // Recorded as soon as it exists, so that Remove finds it even when a later step fails.
        made_ << Namespace(host);
        if (!Ip({"-n", Namespace(host), "link", "set", "lo", "up"}, error)) return false;
    }
    if (!Ip({"-n", sw, "link", "add", "name", "br0", "type", "bridge"}, error) ||
        !Ip({"-n", sw, "link", "set", "br0", "up"}, error))
        return false;
    for (const QString &host : hosts) {
        // Linux allows 15 characters in an interface name, which leaves 13 for the host.
        const QString port = "p-" + host;
        if (!Ip({"-n", sw, "link", "add", "name", port, "type", "veth", "peer", "name", "eth0",
                 "netns", Namespace(host)},
                error) ||
            !Ip({"-n", sw, "link", "set", port, "master", "br0"}, error) ||
            !Ip({"-n", sw, "link", "set", port, "up"}, error) ||
            !Ip({"-n", Namespace(host), "addr", "add", Address(host) + "/24", "dev", "eth0"},
                error) ||
            !Ip({"-n", Namespace(host), "link", "set", "eth0", "up"}, error))
            return false;
    }
    // The local route makes the kernel take the whole /16 as the client's own, without adding each
    // address. The proxy's route comes last because its gateway must already be reachable over
    // eth0.
    return Ip({"-n", Namespace(client), "route", "add", "local", "10.214.0.0/16", "dev", "lo"},
              error) &&
           Ip({"-n", Namespace(proxy), "route", "add", "10.214.0.0/16", "via", Address(client)},
              error);
}

bool HostNetwork::Enter(const QString &host, QString &error) {
    // Opened only on the first call, so a second Enter does not take the first host's namespace
    // for home.
    if (home_ < 0) home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(qPrintable("/run/netns/" + Namespace(host)), O_RDONLY | O_CLOEXEC);
    const bool entered = target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) ::close(target);
    if (!entered) error = "cannot enter the namespace of " + host;
    return entered;
}

// Only the switch's end goes down; the host keeps its eth0 and address, so Mend needs just one
// command.
bool HostNetwork::Cut(const QString &host, QString &error) {
    return Ip({"-n", Namespace(switchHost), "link", "set", "p-" + host, "down"}, error);
}

bool HostNetwork::Mend(const QString &host, QString &error) {
    return Ip({"-n", Namespace(switchHost), "link", "set", "p-" + host, "up"}, error);
}

// A /32 route wins over the subnet's /24, so only this pair loses contact while both still reach
// the other hosts.
bool HostNetwork::Separate(const QString &a, const QString &b, QString &error) {
    return Ip({"-n", Namespace(a), "route", "add", Address(b) + "/32", "via", ghost}, error) &&
           Ip({"-n", Namespace(b), "route", "add", Address(a) + "/32", "via", ghost}, error);
}

bool HostNetwork::Join(const QString &a, const QString &b, QString &error) {
    // The second route is deleted even when the first deletion fails, so that one error does not
    // leave both in place.
    const bool there = Ip({"-n", Namespace(a), "route", "del", Address(b) + "/32"}, error);
    return Ip({"-n", Namespace(b), "route", "del", Address(a) + "/32"}, error) && there;
}

void HostNetwork::Remove() {
    // setns moves the calling thread alone, so the object should be destroyed on the thread that
    // called Enter.
    if (home_ >= 0) {
        ::setns(home_, CLONE_NEWNET);
        ::close(home_);
        home_ = -1;
    }
    // Deleting a namespace takes its cables with it; what still runs inside would keep it.
    for (const QString &name : made_) {
        KillInside(name);
        QString error;
        RunIp({"netns", "del", name}, error);
    }
    made_.clear();
}
