/*
 * Launches the server and nginx as child processes and turns one wrk run into figures. Both Start
 * methods choose a port, launch the program and then ask it over HTTP until it answers 200, so a
 * true result means the port is already serving. Failures come back as false or an empty optional,
 * with the reason in the error string. Shutdown goes through one shared helper, called from Stop,
 * from the destructors and between nginx attempts.
 */
#include "BenchProcesses.h"

#include "ServerTestSupport.h"

#include "LoopbackClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

namespace {

// The field name includes its colon: for "VmRSS:   10240 kB" the rest is trimmed to "10240 kB" and
// its first word gives 10240. Returns -1 when the process has no status file, as for pid 0 of one
// not running, or the field is absent.
long StatusKiB(qint64 pid, const char *field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // Read in one go: files under /proc report a size of 0, so their size cannot guide the
    // reading.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ')[0].toLong();
    return -1;
}

// Stops with SIGTERM, then SIGKILL after a deadline.
void StopProcess(QProcess &process) {
    // This return also protects the benchmark itself: processId() is 0 when nothing runs, and
    // kill(0, SIGTERM) would signal the caller's whole process group.
    if (process.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // The caller can be held here for 15 s and, after the forced kill, 5 s more.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

ServerProcess::ServerProcess(QString program, QString verifierProgram)
    : program_(std::move(program)), verifierProgram_(std::move(verifierProgram)) {}

ServerProcess::~ServerProcess() {
    Stop();
}

bool ServerProcess::Start(const QString &databaseUrl, int verifiers, QString &error) {
    port_ = FreeLoopbackPort();
    // Errors reach the benchmark's own stderr, while standard output is dropped so that it does
    // not mix with the printed figures.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program_, {"--listen", QStringLiteral("127.0.0.1:%1").arg(port_), "--database",
                              databaseUrl, "--verifiers", QString::number(verifiers),
                              "--verifier-program", verifierProgram_});
    if (!process_.waitForStarted(10000)) {
        error = "morvane-server did not start";
        return false;
    }
    // Being launched is not yet being ready, so /healthz is asked every 50 ms for up to 60 s.
    // After a timeout the process is left to Stop or the destructor.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (Request(port_, "GET", "/healthz").status == 200) return true;
        QThread::msleep(50);
    }
    error = "morvane-server did not answer /healthz";
    return false;
}

void ServerProcess::Stop() {
    StopProcess(process_);
}

long ServerProcess::ResidentKiB() const {
    return StatusKiB(process_.processId(), "VmRSS:");
}

long ServerProcess::PeakResidentKiB() const {
    return StatusKiB(process_.processId(), "VmHWM:");
}

// The body runs before the members are destroyed, so nginx is stopped before folder_ removes the
// files it serves.
NginxProcess::~NginxProcess() {
    StopProcess(process_);
}

// The files are written once, then up to five attempts each take a new port and write a new
// configuration. Only root itself is created, so a name with a subfolder in it fails to open.
bool NginxProcess::Start(const QList<QPair<QString, QByteArray>> &files, int workers,
                         QString &error) {
    const QString root = folder_.path() + "/root";
    QDir().mkpath(root);
    // Run as root, nginx's workers are nobody: they must be able to read the files.
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    // nginx does not create the folder of its error log, so it has to exist before the start.
    QDir().mkpath(folder_.path() + "/logs");
    for (const auto &[name, bytes] : files) {
        QFile file(root + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            error = "cannot write " + file.fileName();
            return false;
        }
    }
    // A port found free can be taken by another program before nginx binds it; the next attempt
    // then tries another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreeLoopbackPort();
        // As a static site would be set up: keep-alive without a bound on requests, the file
        // from the page cache by sendfile, no access log.
        const QString config =
            QStringLiteral("worker_processes %1;\npid %2/nginx.pid;\nerror_log %2/logs/error.log;\n"
                           "events { worker_connections 1024; }\n"
                           "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                           "  keepalive_requests 1000000;\n  keepalive_timeout 60;\n"
                           "  client_body_temp_path %2/tmp-body;\n  proxy_temp_path %2/tmp-proxy;\n"
                           "  fastcgi_temp_path %2/tmp-fastcgi;\n  uwsgi_temp_path %2/tmp-uwsgi;\n"
                           "  scgi_temp_path %2/tmp-scgi;\n"
                           "  types { text/html html; application/json json; }\n"
                           "  server {\n    listen 127.0.0.1:%3;\n    root %2/root;\n"
                           "    index index.html;\n  }\n}\n")
                .arg(workers)
                .arg(folder_.path())
                .arg(port_);
        QFile file(folder_.path() + "/nginx.conf");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(config.toUtf8()) < 0) {
            error = "cannot write nginx.conf";
            return false;
        }
        // Closing flushes QFile's buffer, so nginx reads the whole configuration.
        file.close();
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        // With "daemon off;" nginx stays the direct child; otherwise it would fork into the
        // background, out of reach of process_.
        process_.start("nginx", {"-p", folder_.path(), "-c", folder_.path() + "/nginx.conf", "-g",
                                 "daemon off;"});
        if (!process_.waitForStarted(10000)) {
            error = "nginx did not start (the nginx package)";
            return false;
        }
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            // The files must include index.html, or "/" does not answer 200 and all attempts run
            // out.
            if (Request(port_, "GET", "/").status == 200) return true;
            QThread::msleep(50);
        }
        // process_ is used again by the next attempt, and QProcess refuses to start while it is
        // still running.
        StopProcess(process_);
    }
    error = "nginx did not answer on loopback";
    return false;
}

// "812.00us" gives 0.812, "2.01s" gives 2010 and "1.50m" gives 90000. Text of another form, the
// empty string included, gives -1, which RunWrk uses to tell a missing figure from a small one.
double WrkMilliseconds(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^([0-9.]+)(us|ms|s|m)$"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch()) return -1;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (unit == "us") return value / 1000;
    if (unit == "ms") return value;
    if (unit == "s") return value * 1000;
    return value * 60000;
}

std::optional<WrkFigures> RunWrk(const QString &url, int connections, int threads, int seconds,
                                 QString &error) {
    QProcess wrk;
    wrk.setProcessChannelMode(QProcess::MergedChannels);
    wrk.start("wrk", {"-t", QString::number(threads), "-c", QString::number(connections), "-d",
                      QStringLiteral("%1s").arg(seconds), "--timeout", "5s", "--latency", url});
    // The limit is the run's length and 30 s more: a 10 s run may take 40000 ms.
    if (!wrk.waitForStarted(10000) || !wrk.waitForFinished((seconds + 30) * 1000)) {
        wrk.kill();
        wrk.waitForFinished(5000);
        error = "wrk did not run (the wrk package) or did not finish";
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(wrk.readAll());
    WrkFigures figures;
    // Gives the first capture, or an empty string without a match; a missing count thus becomes 0
    // and a missing latency -1. The multiline option lets ^ match at each line of the output.
    const auto grab = [&](const QString &pattern) {
        const auto match =
            QRegularExpression(pattern, QRegularExpression::MultilineOption).match(out);
        return match.hasMatch() ? match.captured(1) : QString();
    };
    figures.requestsPerSecond = grab(QStringLiteral("^Requests/sec:\\s+([0-9.]+)")).toDouble();
    figures.p50Ms = WrkMilliseconds(grab(QStringLiteral("^\\s+50%\\s+(\\S+)")));
    figures.p99Ms = WrkMilliseconds(grab(QStringLiteral("^\\s+99%\\s+(\\S+)")));
    figures.requests = grab(QStringLiteral("^\\s+(\\d+) requests in")).toLong();
    const QString non2xx = grab(QStringLiteral("^\\s+Non-2xx or 3xx responses: (\\d+)"));
    const auto socketErrors =
        QRegularExpression(QStringLiteral("Socket errors: connect (\\d+), read (\\d+), write "
                                          "(\\d+), timeout (\\d+)"))
            .match(out);
    figures.errors = non2xx.toLong();
    // wrk prints the error lines only when there is something to report, so no match adds nothing.
    // With 3 bad responses and "connect 0, read 2, write 0, timeout 1" the sum is 6.
    if (socketErrors.hasMatch())
        for (int i = 1; i <= 4; ++i)
            figures.errors += socketErrors.captured(i).toLong();
    // Only the rate and p99 decide whether the output was understood; p50 can still be -1 in the
    // figures returned.
    if (figures.requestsPerSecond <= 0 || figures.p99Ms < 0) {
        error = "wrk's output was not understood: " + out.left(400);
        return std::nullopt;
    }
    return figures;
}
