#pragma once

#include "LoopbackClient.h"
#include "ServerTestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>

// The processes of a world table spread over several: servers and verifiers of their own,
// Debian's nginx in front, each on loopback, each stopped when it goes.

// Where a listener is: loopback unless it is on a host of a test's own network namespaces.
struct Endpoint {
    std::uint32_t host = INADDR_LOOPBACK; // host order
    int port = 0;
};

// One morvane-server process, its stderr in a file (a server logs a line a request).
class ClusterProcess {
  public:
    // `launcher` goes before the program (e.g. ip netns exec NAME); `healthHost` is where
    // its listener is reached.
    ClusterProcess(QString program, QStringList arguments, QString errorFile,
                   QStringList launcher = {}, std::uint32_t healthHost = INADDR_LOOPBACK);
    ~ClusterProcess();
    // For a listener, waits until `healthPort` answers /healthz; else for the first line.
    bool Start(int healthPort, QString &error);
    void Kill();            // SIGKILL, as a machine that fails
    bool Terminate();       // SIGTERM, waited for; false when it did not end in time
    QString Errors() const; // what it wrote on stderr so far
    // "N run(s) decided here" from a verifier's last words, -1 when it said none.
    int DecidedHere() const;

  private:
    QString program_, errorFile_;
    QStringList arguments_, launcher_;
    std::uint32_t healthHost_;
    QProcess process_;
};

// Where nginx listens and whom it passes requests to: on loopback from 127.0.0.2 by default.
struct NginxPlacement {
    QStringList launcher;                 // before nginx, e.g. ip netns exec NAME
    QString listen = "127.0.0.1";         // its own address
    std::uint32_t host = INADDR_LOOPBACK; // the same, as the client reaches it
    QStringList upstreams;                // "address:port" of each server
    QString bind = "127.0.0.2";           // its address towards the servers; empty: any
    int port = 0;                         // 0: a free loopback port
};

// nginx with an upstream over `serverPorts`, from the package's example site, plain HTTP
// on a loopback port; reaches the servers from 127.0.0.2.
class ClusterNginx {
  public:
    ~ClusterNginx();
    bool Start(const QString &site, const QString &folder, const QList<int> &serverPorts,
               QString &error);
    bool Start(const QString &site, const QString &folder, NginxPlacement placement,
               QString &error);
    int Port() const { return port_; }
    Endpoint Address() const { return {host_, port_}; }

  private:
    QProcess process_;
    std::uint32_t host_ = INADDR_LOOPBACK;
    int port_ = 0;
};

// A request on a connection of its own from `source` (an address in 127.0.0.0/8), signed
// afresh for each attempt, and tried again through the proxy while no answer or a 502, 503
// or 504 comes back, for up to `patienceMs`.
Reply CallThrough(Endpoint proxy, std::uint32_t source, const TestPlayer *player,
                  const std::string &method, const std::string &target,
                  const std::string &body = {}, int patienceMs = 60000);
inline Reply CallThrough(int port, std::uint32_t source, const TestPlayer *player,
                         const std::string &method, const std::string &target,
                         const std::string &body = {}, int patienceMs = 60000) {
    return CallThrough(Endpoint{INADDR_LOOPBACK, port}, source, player, method, target, body,
                       patienceMs);
}

// Attempts CallThrough made again so far (each after a failure the proxy passed on).
int CallsRetried();
// The longest single attempt of CallThrough since the last call, in milliseconds.
int LongestAttemptMs();

// The i-th client's own loopback address: 127.1.x.y, so the limits per address hold apart.
std::uint32_t ClientSource(int i);
