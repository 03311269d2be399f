#include "ServerOptions.h"
#include "api/Api.h"
#include "core/Crypto.h"
#include "http/HttpServer.h"
#include "runs/VerifierThreads.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>

namespace {

void Say(const QString &text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
}

// Every connection is a descriptor: take all the system allows this process.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char **argv) {
    // Signals are waited for below, by the main thread alone: every thread started from here
    // on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    const ParsedOptions parsed = ParseServerOptions(QCoreApplication::arguments());
    switch (parsed.action) {
    case ParsedOptions::Help:
        std::fputs(qPrintable(ServerHelp()), stdout);
        return 0;
    case ParsedOptions::Version:
        std::puts("morvane-server " MORVANE_VERSION);
        return 0;
    case ParsedOptions::Error:
        Say(QStringLiteral("morvane-server: %1 (see --help)").arg(parsed.error));
        return 2;
    case ParsedOptions::Run:
        break;
    }
    const ServerOptions &options = parsed.options;
    crypto::Initialise();
    RaiseDescriptorLimit();

    QString error;
    const QString url = options.database.isEmpty() ? DefaultDatabaseUrl() : options.database;
    const auto databaseUrl = ParseDatabaseUrl(url, error);
    if (!databaseUrl) {
        Say(QStringLiteral("morvane-server: %1").arg(error));
        return 2;
    }
    Database database(*databaseUrl);
    try {
        database.Open();
    } catch (const DatabaseError &failure) {
        Say(QStringLiteral("morvane-server: %1").arg(QString::fromStdString(failure.what())));
        return 1;
    }

    const QString program =
        options.verifierProgram.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/morvane-verifier")
            : options.verifierProgram;
    VerifierThreads::Options verifierOptions;
    verifierOptions.threads = options.verifiers;
    verifierOptions.lease = options.lease;
    VerifierThreads verifiers(
        database, WallClock(),
        [&] {
            VerifierProcess::Options worker;
            worker.program = program.toStdString();
            return std::make_unique<WorkerVerifier>(worker);
        },
        verifierOptions);

    Api api(database, WallClock(), [&] { verifiers.Wake(); });
    HttpServer::Options httpOptions;
    httpOptions.host = options.host.toStdString();
    httpOptions.port = options.port;
    httpOptions.headerTimeout = options.headerTimeout;
    httpOptions.threads = options.httpThreads;
    HttpServer server(
        httpOptions, [&](const ApiRequest &request) { return api.Handle(request); },
        &Api::BodyLimit);
    try {
        server.Start();
    } catch (const std::exception &failure) {
        Say(QStringLiteral("morvane-server: cannot listen on %1:%2: %3")
                .arg(options.host)
                .arg(options.port)
                .arg(QString::fromLocal8Bit(failure.what())));
        return 1;
    }
    std::printf("morvane-server: listening on http://%s:%u/ with %s\n",
                httpOptions.host.find(':') == std::string::npos
                    ? httpOptions.host.c_str()
                    : ("[" + httpOptions.host + "]").c_str(),
                server.Port(),
                qPrintable(databaseUrl->kind == DatabaseUrl::Sqlite
                               ? QStringLiteral("sqlite:") + databaseUrl->path
                               : QStringLiteral("PostgreSQL")));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    Say(QStringLiteral("morvane-server: stopping"));
    server.Stop();
    return 0;
}
