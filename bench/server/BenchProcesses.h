#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// The programs the server's benchmark runs, each on loopback, each stopped when it goes.

// morvane-server on a free port, with the options given; Start waits for /healthz.
class ServerProcess {
  public:
    ServerProcess(QString program, QString verifierProgram);
    ~ServerProcess();
    bool Start(const QString &databaseUrl, int verifiers, QString &error);
    void Stop();
    int Port() const { return port_; }
    // Resident memory now and at most, from /proc.
    long ResidentKiB() const;
    long PeakResidentKiB() const;

  private:
    QString program_, verifierProgram_;
    QProcess process_;
    int port_ = 0;
};

// Debian's nginx serving one folder's files on a free loopback port, unprivileged, in the
// foreground, with its configuration, logs and temporary files in a folder of its own.
class NginxProcess {
  public:
    ~NginxProcess();
    // `files`: name -> bytes; `/` serves index.html.
    bool Start(const QList<QPair<QString, QByteArray>> &files, int workers, QString &error);
    int Port() const { return port_; }

  private:
    QTemporaryDir folder_;
    QProcess process_;
    int port_ = 0;
};

// One wrk run's figures (its --latency output).
struct WrkFigures {
    double requestsPerSecond = 0;
    double p50Ms = 0, p99Ms = 0;
    long requests = 0, errors = 0;
};
// wrk with `connections` connections on `threads` threads for `seconds`, at a loopback URL.
std::optional<WrkFigures> RunWrk(const QString &url, int connections, int threads, int seconds,
                                 QString &error);

// Milliseconds in wrk's units ("812.00us", "1.20ms", "2.01s").
double WrkMilliseconds(const QString &text);
