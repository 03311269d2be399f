#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// morvane-server's command line.
struct ServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    unsigned short port = 8470;
    QString database; // a URL; empty: the embedded default
    int verifiers = 2;
    // Only verify, from the shared queue: no HTTP listener (--verifier-only).
    bool verifierOnly = false;
    // A verifier-only process's listener for GET /metrics and /healthz alone
    // (--metrics-listen [HOST:]PORT; the host 127.0.0.1 when none is given). None by default.
    bool metricsListen = false;
    QString metricsHost = QStringLiteral("127.0.0.1");
    unsigned short metricsPort = 0;
    QString verifierProgram; // empty: morvane-verifier next to the server
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds lease{15 * 60 * 1000};
    int httpThreads = 4;
    QString configFile; // --config: read before the command line, which wins
    // Proxies whose X-Forwarded-For names the client (--trusted-proxy ADDR[,ADDR]).
    QString trustedProxies;
};

inline constexpr unsigned short defaultPort = 8470;

struct ParsedOptions {
    enum Action { Run, Help, Version, Error } action = Run;
    ServerOptions options;
    // A command instead of serving ("backup FILE", "admin list-runs NAME"): its words.
    QStringList command;
    QString error;
};

ParsedOptions ParseServerOptions(const QStringList &arguments);
QString ServerHelp();
