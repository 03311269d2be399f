/*
 * Runs the server processes and nginx for the cluster tests and sends them signed HTTP requests. A
 * process is started with QProcess, polled on /healthz until it answers 200, and stopped with
 * SIGTERM first and SIGKILL only if it lingers. ClusterNginx turns the example site into a plain
 * HTTP configuration in the test's folder before it starts nginx. CallThrough sends each attempt
 * over a new connection and repeats it through passing failures, keeping two counters shared by
 * all threads.
 */
#include "ClusterProcesses.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>

namespace {

// Atomic because CallThrough is called from many client threads at once.
std::atomic<int> retried{0};
std::atomic<int> longest{0};

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void StopProcess(QProcess &process) {
    // Needed before the signal: a process that is not running has process id 0, and kill with 0
    // would signal the test's own process group.
    if (process.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// One attempt without retries. When the connection, the sending or the status line fails, the
// Reply goes back untouched, which CallThrough tells by status 0.
Reply Once(Endpoint to, std::uint32_t source, const std::string &request) {
    Client client(to.port, source, to.host);
    Reply reply;
    if (!client.Connected() || !client.Send(request)) return reply;
    const std::string response = client.Response(30000);
    if (response.rfind("HTTP/1.1 ", 0) != 0) return reply;
    // In "HTTP/1.1 200 OK" the status is the three characters from position 9.
    reply.status = std::stoi(response.substr(9, 3));
    const std::size_t end = response.find("\r\n\r\n");
    if (end != std::string::npos) reply.body = response.substr(end + 4);
    return reply;
}

bool Healthy(Endpoint at) {
    return Once(at, 0, "GET /healthz HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")
               .status == 200;
}

} // namespace

ClusterProcess::ClusterProcess(QString program, QStringList arguments, QString errorFile,
                               QStringList launcher, std::uint32_t healthHost)
    : program_(std::move(program)), errorFile_(std::move(errorFile)),
      arguments_(std::move(arguments)), launcher_(std::move(launcher)), healthHost_(healthHost) {}

ClusterProcess::~ClusterProcess() {
    StopProcess(process_);
}

// With `healthPort` 0 it waits only until the process has started, not until it is ready for work.
bool ClusterProcess::Start(int healthPort, QString &error) {
    process_.setStandardOutputFile(QProcess::nullDevice());
    // Appended, so a second Start keeps what the first run wrote, and Errors returns both.
    process_.setStandardErrorFile(errorFile_, QIODevice::Append);
    if (launcher_.isEmpty())
        process_.start(program_, arguments_);
    else
        process_.start(launcher_.first(), launcher_.mid(1) + QStringList{program_} + arguments_);
    // With a launcher this says only that the launcher started; a program it cannot run shows up
    // in the health check below.
    if (!process_.waitForStarted(10000)) {
        error = program_ + " did not start";
        return false;
    }
    if (healthPort == 0) return true;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (Healthy({healthHost_, healthPort})) return true;
        QThread::msleep(50);
    }
    error = "the server did not answer /healthz: " + Errors().right(400);
    return false;
}

void ClusterProcess::Kill() {
    process_.kill();
    process_.waitForFinished(5000);
}

// True also when the process had ended before; false means it had to be killed after 15 s, so its
// last words may be missing.
bool ClusterProcess::Terminate() {
    if (process_.state() == QProcess::NotRunning) return true;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (process_.waitForFinished(15000)) return true;
    process_.kill();
    process_.waitForFinished(5000);
    return false;
}

QString ClusterProcess::Errors() const {
    QFile file(errorFile_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Takes the last match: a process started twice on one error file may have said 40 and then 25,
// and this gives 25, not 65. An unreadable file gives -1 as well.
int ClusterProcess::DecidedHere() const {
    static const QRegularExpression said(QStringLiteral("stopped; (\\d+) run\\(s\\) decided here"));
    int decided = -1;
    auto matches = said.globalMatch(Errors());
    while (matches.hasNext())
        decided = matches.next().captured(1).toInt();
    return decided;
}

ClusterNginx::~ClusterNginx() {
    StopProcess(process_);
}

bool ClusterNginx::Start(const QString &site, const QString &folder, const QList<int> &serverPorts,
                         QString &error) {
    NginxPlacement placement;
    for (int port : serverPorts)
        placement.upstreams << QStringLiteral("127.0.0.1:%1").arg(port);
    return Start(site, folder, placement, error);
}

// `error` must be empty on entry: the edits below append to it, and anything in it stops the start
// before nginx is run.
bool ClusterNginx::Start(const QString &site, const QString &folder, NginxPlacement placement,
                         QString &error) {
    QFile file(site);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read " + site;
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    // The example site with the upstream over this test's servers, its HTTPS server block
    // served as plain HTTP on loopback (TLS has a suite of its own), no redirect block.
    QStringList servers;
    for (const QString &upstream : placement.upstreams)
        servers << QStringLiteral("    server %1;").arg(upstream);
    // Notes a missing text and goes on, so one run names everything the example site no longer
    // has.
    const auto replace = [&](const QString &from, const QString &to) {
        if (!text.contains(from)) error += "the example site has no \"" + from + "\"; ";
        text.replace(from, to);
    };
    // Set before nginx starts, because the health check below goes to Address().
    host_ = placement.host;
    port_ = placement.port != 0 ? placement.port : FreeLoopbackPort();
    // The single example server line grows into one line for each upstream.
    replace("    server 127.0.0.1:8470;", servers.join('\n'));
    replace("listen 443 ssl http2;",
            QStringLiteral("listen %1:%2;").arg(placement.listen).arg(port_));
    if (!placement.bind.isEmpty())
        replace("proxy_pass http://morvane_server;",
                "proxy_pass http://morvane_server;\n        proxy_bind " + placement.bind + ";");
    QStringList lines;
    bool redirect = false;
    for (const QString &line : text.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith("listen 80;")) redirect = true;
        // The ssl_ lines would ask for certificates, and the IPv6 listeners would open ports
        // besides the chosen one.
        if (trimmed.startsWith("listen [::]") || trimmed.startsWith("ssl_")) continue;
        if (trimmed.startsWith("return 301")) continue;
        lines << line;
    }
    if (!redirect) error += "the example site has no port 80 block; ";
    // The port-80 block, left with no listen of its own and no redirect, would take port 80:
    // it is dropped whole.
    QString joined = lines.join('\n');
    // Matches only a block with no braces inside it; a port 80 block with a nested location would
    // stay in.
    joined.remove(QRegularExpression(QStringLiteral("server \\{[^{}]*listen 80;[^{}]*\\}")));
    if (!error.isEmpty()) return false;
    // The pid, log and temporary paths lie in the test's folder, so nginx needs none of the
    // system's. Both values go in with one arg call, which leaves any %1 within the site's own
    // text alone.
    const QString config = QStringLiteral("worker_processes 2;\npid %1/nginx.pid;\n"
                                          "error_log %1/error.log warn;\n"
                                          "events { worker_connections 1024; }\n"
                                          "http {\naccess_log off;\n"
                                          "client_body_temp_path %1/body;\n"
                                          "proxy_temp_path %1/proxy;\n"
                                          "fastcgi_temp_path %1/fastcgi;\n"
                                          "uwsgi_temp_path %1/uwsgi;\n"
                                          "scgi_temp_path %1/scgi;\n%2\n}\n")
                               .arg(folder, joined);
    QFile out(folder + "/nginx.conf");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(config.toUtf8()) < 0) {
        error = "cannot write nginx.conf";
        return false;
    }
    // Closed to flush the buffer, as nginx reads the file next.
    out.close();
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    // "daemon off;" keeps nginx in the foreground; otherwise the started process would exit and
    // the destructor would have nothing to stop.
    const QStringList nginx{
        "nginx", "-p",         folder, "-e", folder + "/error.log", "-c", folder + "/nginx.conf",
        "-g",    "daemon off;"};
    const QStringList command = placement.launcher + nginx;
    process_.start(command.first(), command.mid(1));
    if (!process_.waitForStarted(10000)) {
        error = "nginx did not start (the nginx package)";
        return false;
    }
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (Healthy(Address())) return true;
        QThread::msleep(50);
    }
    QFile log(folder + "/error.log");
    log.open(QIODevice::ReadOnly);
    error = "nginx did not answer /healthz: " + QString::fromUtf8(log.readAll()).right(400);
    return false;
}

// At least one attempt is made, whatever the patience. The deadline is looked at only between
// attempts, and one may wait 30 s for its response, so a call can outlast `patienceMs`. A request
// whose answer was lost may already have taken effect, so callers must expect the second one to
// find that.
Reply CallThrough(Endpoint proxy, std::uint32_t source, const TestPlayer *player,
                  const std::string &method, const std::string &target, const std::string &body,
                  int patienceMs) {
    QDeadlineTimer deadline(patienceMs);
    Reply reply;
    do {
        std::string request =
            method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
        if (player)
            request +=
                "Authorization: " + player->Authorization(method, target, body, NowSeconds()) +
                "\r\n";
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        QElapsedTimer attempt;
        attempt.start();
        reply = Once(proxy, source, request);
        // Raises the maximum without a lock. With 80 stored and 120 taken it writes 120; if
        // another thread stores 150 first, the failed exchange loads 150 into `was` and the loop
        // ends.
        for (int was = longest, took = int(attempt.elapsed()); took > was;)
            if (longest.compare_exchange_weak(was, took)) break;
        // Other statuses, 4xx and 500 included, are the server's answer and go straight back to
        // the caller.
        if (reply.status != 0 && reply.status != 502 && reply.status != 503 && reply.status != 504)
            return reply;
        ++retried;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return reply;
}

int CallsRetried() {
    return retried;
}

// Reading resets it to 0, so each reading covers only the attempts since the one before.
int LongestAttemptMs() {
    return longest.exchange(0);
}

std::uint32_t ClientSource(int i) {
    return (127u << 24) | (1u << 16) | std::uint32_t(((i / 250) % 250) << 8) |
           std::uint32_t(i % 250 + 1);
}
