/*
 * Sets up a throwaway HTTPS reverse proxy for tests by driving the openssl and nginx programs as
 * child processes. Start picks two ports, has openssl write an authority and a server certificate,
 * rewrites the example site into an nginx.conf and launches nginx on it. The steps share one
 * temporary folder, where nginx also keeps its logs, so the log readers simply open files there.
 * The ports are 0 until Start has chosen them, so URLs make sense after it has returned true.
 * Failures come back as false with a reason in `why`.
 */
#include "TlsProxy.h"

#include "LoopbackPort.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The search path comes first; the fixed folders help when an ordinary user's PATH leaves out the
// sbin ones, where Debian puts nginx. Empty means not found in either, which is what Missing()
// tests.
QString tool(const char *name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return found;
}

// Runs a tool to its end (30 s at most); false, with what it said, when it failed.
bool run(const QString &program, const QStringList &arguments, QString &why) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        // The second wait lets the killed child be collected before `process` goes out of scope.
        process.kill();
        process.waitForFinished(5000);
        why = program + " did not end";
        return false;
    }
    // Both tests are needed: the exit code means something only after a normal exit, not after a
    // crash.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
    why = program + ": " + QString::fromLocal8Bit(process.readAllStandardError());
    return false;
}

// A completed TCP handshake is the whole test: no byte is sent, so true says that something
// listens on the port, not that TLS or the site behind it works.
bool takesConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Shared by the authority's and the server's key. -nodes leaves the key unencrypted, so neither
// openssl nor nginx stops to ask for a passphrase.
const QStringList kEcKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

} // namespace

QString TlsProxy::Missing() {
    QStringList missing;
    for (const char *name : {"nginx", "openssl"})
        if (tool(name).isEmpty()) missing << name;
    return missing.join(", ");
}

bool TlsProxy::MakeAuthority(const QString &folder, const QString &name, QString &why) {
    const QString base = folder + "/" + name;
    return run(tool("openssl"),
               QStringList{"req", "-x509"} + kEcKey +
                   QStringList{"-keyout", base + ".key", "-out", base + ".pem", "-days", "2",
                               "-subj", "/CN=Morvane test authority " + name},
               why);
}

TlsProxy::TlsProxy(int serverPort) : serverPort_(serverPort) {}

TlsProxy::~TlsProxy() {
    Stop();
}

QString TlsProxy::Https(const QString &path) const {
    return QString("https://localhost:%1%2").arg(httpsPort_).arg(path);
}

QStringList TlsProxy::AccessLog() const {
    QFile log(folder_.path() + "/access.log");
    // No file yet reads as no requests. nginx logs a request when it has finished with it, so a
    // line can appear slightly after the client has its answer.
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

QByteArray TlsProxy::ErrorLog() const {
    QFile log(folder_.path() + "/error.log");
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The authority, and the server's certificate it signs, for localhost and 127.0.0.1.
bool TlsProxy::makeCertificates(QString &why) {
    const QString dir = folder_.path();
    if (!MakeAuthority(dir, "ca", why)) return false;
    if (!run(tool("openssl"),
             QStringList{"req"} + kEcKey +
                 QStringList{"-keyout", dir + "/server.key", "-out", dir + "/server.csr", "-subj",
                             "/CN=localhost"},
             why))
        return false;
    // Clients match the host against subjectAltName, and `openssl x509 -req` does not by default
    // copy extensions from a request, so they are supplied in a file at signing.
    QFile extensions(dir + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly)) {
        why = "cannot write server.ext";
        return false;
    }
    extensions.write("subjectAltName = DNS:localhost, IP:127.0.0.1\n"
                     "basicConstraints = CA:FALSE\n"
                     "extendedKeyUsage = serverAuth\n");
    // Closing flushes the text to disk before openssl, a separate process, reads it.
    extensions.close();
    return run(tool("openssl"),
               {"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
                dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2",
                "-extfile", dir + "/server.ext"},
               why);
}

// The example site with this proxy's ports, names and files; only IPv4 loopback.
bool TlsProxy::writeConfig(QString &why) {
    const QString dir = folder_.path();
    QFile site(MORVANE_NGINX_SITE);
    if (!site.open(QIODevice::ReadOnly)) {
        why = "cannot read " + site.fileName();
        return false;
    }
    QString text = QString::fromUtf8(site.readAll());
    const QList<std::pair<QString, QString>> replacements{
        {"server 127.0.0.1:8470;", QString("server 127.0.0.1:%1;").arg(serverPort_)},
        {"listen 80;", QString("listen 127.0.0.1:%1;").arg(httpPort_)},
        {"listen 443 ssl", QString("listen 127.0.0.1:%1 ssl").arg(httpsPort_)},
        {"table.example.org;", "localhost;"},
        {"/etc/ssl/certs/table.example.org.pem", dir + "/server.pem"},
        {"/etc/ssl/private/table.example.org.key", dir + "/server.key"},
        // The proxy reaches the server from an address of its own, the one the server trusts.
        {"proxy_pass http://morvane_server;",
         "proxy_pass http://morvane_server;\n        proxy_bind 127.0.0.2;"}};
    for (const auto &[from, to] : replacements) {
        // A changed example site fails here by name, instead of leaving nginx with a port or path
        // that was not replaced.
        if (!text.contains(from)) {
            why = "the example site has no " + from;
            return false;
        }
        text.replace(from, to);
    }
    QStringList lines = text.split('\n');
    // The IPv6 listen lines do not match the pairs above, so they still carry their original ports
    // and are dropped whole.
    lines.removeIf([](const QString &line) { return line.contains("[::]"); });
    QFile config(dir + "/nginx.conf");
    if (!config.open(QIODevice::WriteOnly)) {
        why = "cannot write nginx.conf";
        return false;
    }
    // Both values go into one arg() call, so a "%1" inside the site's text would not be
    // substituted again. The pid, logs and temporary paths all point into the folder, away from
    // the system's own nginx. `config` is flushed and closed on return, before Start launches
    // nginx.
    config.write(QString("worker_processes 1;\n"
                         "pid %1/nginx.pid;\n"
                         "error_log %1/error.log warn;\n"
                         "events { worker_connections 64; }\n"
                         "http {\n"
                         "log_format morvane \"$server_protocol $request_method $uri $status\";\n"
                         "access_log %1/access.log morvane;\n"
                         "client_body_temp_path %1/body;\n"
                         "proxy_temp_path %1/proxy;\n"
                         "fastcgi_temp_path %1/fastcgi;\n"
                         "uwsgi_temp_path %1/uwsgi;\n"
                         "scgi_temp_path %1/scgi;\n"
                         "%2\n"
                         "}\n")
                     .arg(dir, lines.join('\n'))
                     .toUtf8());
    return true;
}

bool TlsProxy::Start(QString &why) {
    if (!folder_.isValid()) {
        why = "no temporary folder";
        return false;
    }
    // nginx's workers run as nobody when the test is root: they read nothing of ours but
    // need to pass through the folder to their temporary files.
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ExeGroup | QFile::ExeOther);
    httpsPort_ = FreeLoopbackPort();
    httpPort_ = FreeLoopbackPort();
    // The two picks are separate calls, so they are compared with each other as well as with the
    // server's port; 0 counts as no port found.
    if (httpsPort_ == 0 || httpPort_ == 0 || httpsPort_ == httpPort_ || httpsPort_ == serverPort_ ||
        httpPort_ == serverPort_) {
        why = "no two free loopback ports";
        return false;
    }
    if (!makeCertificates(why) || !writeConfig(why)) return false;
    const QString dir = folder_.path();
    // nginx's own output goes straight to the test's output, so there is no pipe to read.
    nginx_.setProcessChannelMode(QProcess::ForwardedChannels);
    // "daemon off;" keeps nginx as the direct child of this process; otherwise it would fork away
    // and Stop() would have nothing to end. -e sends messages from before the configuration is
    // read to the same error log.
    nginx_.start(tool("nginx"), {"-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf",
                                 "-g", "daemon off;"});
    if (!nginx_.waitForStarted(10000)) {
        why = "nginx did not start";
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && nginx_.state() == QProcess::Running) {
        // A started process may not be listening yet, so both ports are polled until they accept.
        if (takesConnections(httpsPort_) && takesConnections(httpPort_)) return true;
        QThread::msleep(50);
    }
    why = "nginx did not take connections: " + QString::fromUtf8(ErrorLog());
    return false;
}

// Asks with SIGTERM first and kills after 10 s; the last wait collects a killed process and
// returns at once if nginx has already ended. Does nothing when nginx is not running, so the
// destructor can call it after an explicit Stop() or without a Start(). The destructor's call
// comes before the members go, so nginx is stopped before its folder is removed.
void TlsProxy::Stop() {
    if (nginx_.state() == QProcess::NotRunning) return;
    nginx_.terminate();
    if (!nginx_.waitForFinished(10000)) nginx_.kill();
    nginx_.waitForFinished(5000);
}
