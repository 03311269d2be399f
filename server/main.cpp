/*
 * Starts the server process and keeps it going until SIGINT or SIGTERM. main blocks those signals,
 * reads the options, opens the database and sets up the verifiers; then it either hands over to
 * VerifyOnly or serves the API, where a request passes from HttpServer to Front. Objects are
 * declared after those they refer to, since the callbacks between them capture by reference. Exit
 * status 2 means unusable options, 1 a database or address that could not be opened; a normal stop
 * ends in _Exit with 0.
 */
#include "ServerCommands.h"
#include "ServerConfig.h"
#include "ServerOptions.h"
#include "api/Api.h"
#include "api/Front.h"
#include "api/Metrics.h"
#include "core/Crypto.h"
#include "http/ClientLimits.h"
#include "http/HttpServer.h"
#include "page/PageLanguage.h"
#include "runs/VerifierThreads.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>

namespace {

// Messages go to stderr, so stdout carries only the help, the version and the line that tells
// where the server listens.
void Say(const QString &text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
}

// Every connection is a descriptor: take all the system allows this process.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // Raising the soft limit up to the hard one needs no privilege. A failure is not reported:
        // the process goes on with the limit it had.
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Beside the server in a build; installed, in /usr/lib/morvane-server/ (the server in
// /usr/sbin).
QString DefaultVerifierProgram() {
    // Needs the QCoreApplication to exist already, as Qt finds this folder through it.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/morvane-verifier");
    if (QFileInfo(beside).isExecutable()) return beside;
    // Returned whether or not the file is there; only the one beside the server is tested.
    return QFileInfo(folder + QStringLiteral("/../lib/morvane-server/morvane-verifier"))
        .absoluteFilePath();
}

// The listener's options: the same bounds for every listener of the server.
HttpServer::Options ListenerOptions(const ServerOptions &options, const QString &host,
                                    unsigned short port, int threads) {
    // What is not set here, such as the body and write timeouts and the number of connections,
    // keeps HttpServer's defaults.
    HttpServer::Options http;
    http.host = host.toStdString();
    http.port = port;
    http.headerTimeout = options.headerTimeout;
    http.threads = threads;
    return http;
}

QString Bracketed(const std::string &host) {
    const QString shown = QString::fromStdString(host);
    return host.find(':') == std::string::npos ? shown
                                               : QLatin1Char('[') + shown + QLatin1Char(']');
}

// A verifier-only process's listener (--metrics-listen): /metrics and /healthz alone.
struct MetricsListener {
    MetricsListener(const ServerOptions &options, Database &database, Metrics &metrics)
        : store(database, WallClock()), front(limits, metrics, store, &Front::LogToStderr),
          server(
              Options(options), [this](const ApiRequest &request) { return front.Handle(request); },
              // No replay is taken here: the API's small bound for every path.
              [](const std::string &, const std::string &) { return Api::bodyLimit; }) {}

    HttpServer::Options Options(const ServerOptions &options) {
        // Scrapes are small and rare: one thread.
        HttpServer::Options http =
            ListenerOptions(options, options.metricsHost, options.metricsPort, 1);
        http.refused = [this](const std::string &method, const std::string &target, int status) {
            front.Refused(method, target, status);
        };
        return http;
    }

    // The order of these members matters: front is built from limits and store, and the server's
    // callbacks use front. Being last, the server is built after them and destroyed before them.
    // The empty list means no proxy is trusted, so X-Forwarded-For is not consulted.
    ClientLimits limits{WallClock(), {}};
    Store store;
    Front front;
    HttpServer server;
};

// Listening before any verifier starts, so that a refused address stops nothing begun.
std::unique_ptr<MetricsListener> StartMetricsListener(const ServerOptions &options,
                                                      Database &database, Metrics &metrics) {
    auto listener = std::make_unique<MetricsListener>(options, database, metrics);
    try {
        listener->server.Start();
    } catch (const std::exception &failure) {
        Say(QStringLiteral("morvane-server: cannot listen on %1:%2 for /metrics: %3")
                .arg(Bracketed(options.metricsHost.toStdString()))
                .arg(options.metricsPort)
                .arg(QString::fromLocal8Bit(failure.what())));
        // Start's exception ends here; main takes the null as a failure and exits with 1.
        return nullptr;
    }
    return listener;
}

// --verifier-only: the queue's runs verified until a stop signal; no listener but the
// metrics' one, if any. The runs other servers receive are found by the verifiers' own
// polling.
int VerifyOnly(const sigset_t &stopSignals, const ServerOptions &options, MetricsListener *listener,
               VerifierThreads &verifiers, const QString &backend) {
    // Does not return, despite its type: it ends the process itself. listener is null when no
    // --metrics-listen was given.
    std::printf("morvane-server: verifying only, %d verifier(s), with %s", options.verifiers,
                qPrintable(backend));
    if (listener)
        std::printf("; /metrics on http://%s:%u/metrics",
                    qPrintable(Bracketed(options.metricsHost.toStdString())),
                    listener->server.Port());
    std::printf("\n");
    // Into a pipe or a file stdout is buffered, and the line would otherwise stay unseen while the
    // process waits below.
    std::fflush(stdout);
    int signal = 0;
    // Works because main blocked these signals before other threads began; unblocked, they would
    // end the process by their default action and the steps below would not run.
    sigwait(&stopSignals, &signal);
    if (listener) listener->server.Drain(std::chrono::seconds(5));
    const int givenBack = verifiers.Abandon();
    Say(QStringLiteral("morvane-server: stopped; %1 run(s) decided here, %2 being verified left "
                       "queued")
            .arg(verifiers.Decided())
            .arg(givenBack));
    // _Exit neither flushes streams nor runs destructors, so the output is flushed by hand.
    // Threads still at work are not joined.
    std::fflush(nullptr);
    std::_Exit(0);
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
    // Writing to a pipe or socket whose other end is gone then returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    const ParsedOptions parsed = LoadServerOptions(QCoreApplication::arguments());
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
    // Zero verifiers is accepted for a server that also listens; with --verifier-only the process
    // would have nothing to do.
    if (options.verifierOnly && options.verifiers == 0) {
        Say(QStringLiteral("morvane-server: --verifier-only needs --verifiers 1 or more"));
        return 2;
    }
    if (options.metricsListen && !options.verifierOnly) {
        Say(QStringLiteral("morvane-server: --metrics-listen is for --verifier-only (a server "
                           "answers /metrics on its --listen)"));
        return 2;
    }
    crypto::Initialise();
    // Placed after crypto::Initialise, so a command has it too, and before the database is opened
    // here. The command's result becomes the exit status.
    if (!parsed.command.isEmpty()) return RunServerCommand(options, parsed.command);
    // The page's catalogues, loaded once before the threads that read them start.
    ThePageLanguages();
    RaiseDescriptorLimit();

    QString error;
    const QString url = options.database.isEmpty() ? DefaultDatabaseUrl() : options.database;
    const auto databaseUrl = ParseDatabaseUrl(url, error);
    if (!databaseUrl) {
        Say(QStringLiteral("morvane-server: %1").arg(error));
        return 2;
    }
    // Declared before the verifiers, the Api and the stores that are given it, so it is destroyed
    // after them on an early return.
    Database database(*databaseUrl);
    try {
        database.Open();
    } catch (const DatabaseError &failure) {
        Say(QStringLiteral("morvane-server: %1").arg(QString::fromStdString(failure.what())));
        return 1;
    }

    const QString program =
        options.verifierProgram.isEmpty() ? DefaultVerifierProgram() : options.verifierProgram;
    // Must outlive the verifiers, whose `decided` callback below refers to it.
    Metrics metrics;
    std::unique_ptr<MetricsListener> metricsListener;
    if (options.metricsListen) {
        metricsListener = StartMetricsListener(options, database, metrics);
        if (!metricsListener) return 1;
    }
    VerifierThreads::Options verifierOptions;
    verifierOptions.decided = [&](const RunDecision &decision, std::chrono::duration<double> took) {
        metrics.Decided(decision, took);
    };
    verifierOptions.threads = options.verifiers;
    verifierOptions.lease = options.lease;
    // The factory makes a new WorkerVerifier at each call and reads `program` by reference, so
    // that string has to stay alive and unchanged as long as the verifiers do.
    VerifierThreads verifiers(
        database, WallClock(),
        [&] {
            VerifierProcess::Options worker;
            worker.program = program.toStdString();
            return std::make_unique<WorkerVerifier>(worker);
        },
        verifierOptions);

    // For SQLite the path is shown; for PostgreSQL only the name, with nothing from the URL.
    const QString backend = databaseUrl->kind == DatabaseUrl::Sqlite
                                ? QStringLiteral("sqlite:") + databaseUrl->path
                                : QStringLiteral("PostgreSQL");
    // Nothing below runs in this mode: no Api, no client limits and no public listener are made.
    if (options.verifierOnly)
        return VerifyOnly(stopSignals, options, metricsListener.get(), verifiers, backend);

    // Through this callback the Api can wake the verifiers of this process without waiting for
    // their next poll.
    Api api(database, WallClock(), [&] { verifiers.Wake(); });
    HttpServer::Options httpOptions =
        ListenerOptions(options, options.host, options.port, options.httpThreads);
    // The empty option is handled apart because ParseTrustedProxies gives nothing, not an empty
    // list, for an empty text.
    ClientLimits limits(WallClock(),
                        options.trustedProxies.isEmpty()
                            ? std::vector<boost::asio::ip::address>()
                            : *ParseTrustedProxies(options.trustedProxies.toStdString()));
    Store store(database, WallClock());
    Front front(api, limits, metrics, store, &Front::LogToStderr);
    // Set before the server is built, since the server takes its own copy of the options.
    httpOptions.refused = [&](const std::string &method, const std::string &target, int status) {
        front.Refused(method, target, status);
    };
    HttpServer server(
        httpOptions, [&](const ApiRequest &request) { return front.Handle(request); },
        &Api::BodyLimit);
    try {
        server.Start();
    } catch (const std::exception &failure) {
        Say(QStringLiteral("morvane-server: cannot listen on %1:%2: %3")
                .arg(options.host)
                .arg(options.port)
                .arg(QString::fromLocal8Bit(failure.what())));
        // Unlike a normal stop, this return runs the destructors, in reverse order of declaration:
        // the server first, then front, limits and the Api, later the verifiers, and the database
        // after all of these.
        return 1;
    }
    // The port comes from the server and not from the options, so that with port 0 the line shows
    // the one really in use.
    std::printf("morvane-server: listening on http://%s:%u/ with %s\n",
                qPrintable(Bracketed(httpOptions.host)), server.Port(), qPrintable(backend));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    // Nothing new is taken; what was begun is answered, for up to 5 seconds; runs being
    // verified go back to the queue untried, and the process ends without waiting for them.
    Say(QStringLiteral("morvane-server: stopping"));
    // The listener goes before the verifiers: a request still being answered can reach
    // verifiers.Wake() through the Api. False means the 5 seconds were not enough, which the last
    // message tells.
    const bool answered = server.Drain(std::chrono::seconds(5));
    const int givenBack = verifiers.Abandon();
    Say(QStringLiteral("morvane-server: stopped%1; %2 run(s) being verified left queued")
            .arg(answered ? QString() : QStringLiteral(" (some requests were cut short)"))
            .arg(givenBack));
    // As in VerifyOnly, _Exit would drop whatever is still buffered.
    std::fflush(nullptr);
    std::_Exit(0);
}
