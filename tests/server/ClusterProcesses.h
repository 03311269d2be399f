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

// One morvane-server process, its stderr in a file (a server logs a line a request).
class ClusterProcess {
  public:
    ClusterProcess(QString program, QStringList arguments, QString errorFile);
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
    QStringList arguments_;
    QProcess process_;
};

// nginx with an upstream over `serverPorts`, from the package's example site, plain HTTP
// on a loopback port; reaches the servers from 127.0.0.2.
class ClusterNginx {
  public:
    ~ClusterNginx();
    bool Start(const QString &site, const QString &folder, const QList<int> &serverPorts,
               QString &error);
    int Port() const { return port_; }

  private:
    QProcess process_;
    int port_ = 0;
};

// A request on a connection of its own from `source` (an address in 127.0.0.0/8), signed
// afresh for each attempt, and tried again through the proxy while no answer or a 502, 503
// or 504 comes back, for up to `patienceMs`.
Reply CallThrough(int port, std::uint32_t source, const TestPlayer *player,
                  const std::string &method, const std::string &target,
                  const std::string &body = {}, int patienceMs = 60000);

// Attempts CallThrough made again so far (each after a failure the proxy passed on).
int CallsRetried();

// The i-th client's own loopback address: 127.1.x.y, so the limits per address hold apart.
std::uint32_t ClientSource(int i);
