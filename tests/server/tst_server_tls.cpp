#include "ServerTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <unistd.h>

// The real server behind Debian's nginx, configured from the example site the package ships,
// over HTTPS with a certificate authority of the test's own; curl as the client. All on
// loopback: nginx reaches the server from 127.0.0.2, the one proxy the server trusts, and the
// clients come from addresses of their own in 127.0.0.0/8.
class TlsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void onlyThroughTheAuthority();
    void publicAndSignedRequests();
    void bodyBoundAtTheProxy();
    void forwardedAddressFromTheProxyOnly();

  private:
    struct Result {
        int status = -1;
        QByteArray out, err;
    };
    Result Run(const QString &program, const QStringList &arguments, int timeoutMs = 30000);
    // curl's status codes for the URLs, one request each, with `extra` options.
    QStringList Curl(const QStringList &extra, const QStringList &urls);
    QString Https(const QString &path) const;
    QString Direct(const QString &path) const;
    bool StartAndWait(QProcess &process, const QString &program, const QStringList &arguments,
                      const QString &healthUrl, const QStringList &curlOptions);

    QTemporaryDir folder_;
    QString dir_;
    int serverPort_ = 0, httpsPort_ = 0, httpPort_ = 0;
    QProcess server_, nginx_;
};

namespace {

QString Tool(const char *name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return found;
}

} // namespace

TlsTest::Result TlsTest::Run(const QString &program, const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QStringList TlsTest::Curl(const QStringList &extra, const QStringList &urls) {
    QStringList arguments{"-sS", "--max-time", "10", "-w", "%{http_code}\\n"};
    arguments += extra;
    // Each URL's answer goes where its own -o says.
    for (const QString &url : urls)
        arguments << "-o"
                  << "/dev/null" << url;
    const Result result = Run(Tool("curl"), arguments);
    return QString::fromLatin1(result.out).split('\n', Qt::SkipEmptyParts);
}

QString TlsTest::Https(const QString &path) const {
    return QString("https://localhost:%1%2").arg(httpsPort_).arg(path);
}

QString TlsTest::Direct(const QString &path) const {
    return QString("http://127.0.0.1:%1%2").arg(serverPort_).arg(path);
}

bool TlsTest::StartAndWait(QProcess &process, const QString &program, const QStringList &arguments,
                           const QString &healthUrl, const QStringList &curlOptions) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (Curl(curlOptions, {healthUrl}) == QStringList{"200"}) return true;
        QThread::msleep(100);
    }
    return false;
}

void TlsTest::initTestCase() {
    for (const char *tool : {"nginx", "openssl", "curl"})
        if (Tool(tool).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed (./dev installs it)").arg(tool)));
    QVERIFY(folder_.isValid());
    dir_ = folder_.path();
    // nginx's workers run as nobody when the test is root: they read nothing of ours but
    // need to pass through the folder to their temporary files.
    QVERIFY(QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther));

    // The authority, and the server's certificate it signs, for localhost and 127.0.0.1.
    const QString openssl = Tool("openssl");
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    Result made =
        Run(openssl, QStringList{"req", "-x509"} + ec +
                         QStringList{"-keyout", dir_ + "/ca.key", "-out", dir_ + "/ca.pem", "-days",
                                     "2", "-subj", "/CN=Morvane test authority"});
    QVERIFY2(made.status == 0, made.err.constData());
    made = Run(openssl, QStringList{"req"} + ec +
                            QStringList{"-keyout", dir_ + "/server.key", "-out",
                                        dir_ + "/server.csr", "-subj", "/CN=localhost"});
    QVERIFY2(made.status == 0, made.err.constData());
    {
        QFile extensions(dir_ + "/server.ext");
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName = DNS:localhost, IP:127.0.0.1\n"
                         "basicConstraints = CA:FALSE\n"
                         "extendedKeyUsage = serverAuth\n");
    }
    made = Run(openssl, {"x509", "-req", "-in", dir_ + "/server.csr", "-CA", dir_ + "/ca.pem",
                         "-CAkey", dir_ + "/ca.key", "-CAcreateserial", "-out",
                         dir_ + "/server.pem", "-days", "2", "-extfile", dir_ + "/server.ext"});
    QVERIFY2(made.status == 0, made.err.constData());

    serverPort_ = FreeLoopbackPort();
    httpsPort_ = FreeLoopbackPort();
    httpPort_ = FreeLoopbackPort();
    QVERIFY(serverPort_ != httpsPort_ && httpsPort_ != httpPort_ && serverPort_ != httpPort_);

    // The example site with this test's ports, names and files; only IPv4 loopback.
    QFile site(MORVANE_NGINX_SITE);
    QVERIFY(site.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(site.readAll());
    const auto replace = [&](const QString &from, const QString &to) {
        QVERIFY2(text.contains(from), qPrintable(from));
        text.replace(from, to);
    };
    replace("server 127.0.0.1:8470;", QString("server 127.0.0.1:%1;").arg(serverPort_));
    replace("listen 80;", QString("listen 127.0.0.1:%1;").arg(httpPort_));
    replace("listen 443 ssl", QString("listen 127.0.0.1:%1 ssl").arg(httpsPort_));
    replace("table.example.org;", "localhost;");
    replace("/etc/ssl/certs/table.example.org.pem", dir_ + "/server.pem");
    replace("/etc/ssl/private/table.example.org.key", dir_ + "/server.key");
    // The proxy reaches the server from an address of its own, the one the server trusts.
    replace("proxy_pass http://morvane_server;",
            "proxy_pass http://morvane_server;\n        proxy_bind 127.0.0.2;");
    QStringList lines = text.split('\n');
    lines.removeIf([](const QString &line) { return line.contains("[::]"); });
    QFile config(dir_ + "/nginx.conf");
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString("worker_processes 1;\n"
                         "pid %1/nginx.pid;\n"
                         "error_log %1/error.log warn;\n"
                         "events { worker_connections 64; }\n"
                         "http {\n"
                         "access_log off;\n"
                         "client_body_temp_path %1/body;\n"
                         "proxy_temp_path %1/proxy;\n"
                         "fastcgi_temp_path %1/fastcgi;\n"
                         "uwsgi_temp_path %1/uwsgi;\n"
                         "scgi_temp_path %1/scgi;\n"
                         "%2\n"
                         "}\n")
                     .arg(dir_, lines.join('\n'))
                     .toUtf8());
    config.close();

    QVERIFY2(StartAndWait(server_, MORVANE_SERVER,
                          {"--listen", QString("127.0.0.1:%1").arg(serverPort_), "--database",
                           "sqlite:" + dir_ + "/table.sqlite", "--verifiers", "0",
                           "--trusted-proxy", "127.0.0.2"},
                          Direct("/healthz"), {}),
             "the server did not start");
    QVERIFY2(StartAndWait(nginx_, Tool("nginx"),
                          {"-p", dir_, "-e", dir_ + "/error.log", "-c", dir_ + "/nginx.conf", "-g",
                           "daemon off;"},
                          Https("/healthz"), {"--cacert", dir_ + "/ca.pem"}),
             "nginx did not start (see its error.log)");
}

void TlsTest::cleanupTestCase() {
    for (QProcess *process : {&nginx_, &server_}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(10000)) process->kill();
        process->waitForFinished(5000);
    }
    QFile log(dir_ + "/error.log");
    if (log.open(QIODevice::ReadOnly) && log.size() > 0)
        qInfo("nginx: %s", log.readAll().constData());
}

void TlsTest::onlyThroughTheAuthority() {
    // Without the test's authority the certificate is not believed.
    QCOMPARE(Curl({}, {Https("/healthz")}), QStringList({"000"}));
    const Result body = Run(
        Tool("curl"), {"-sS", "--max-time", "10", "--cacert", dir_ + "/ca.pem", Https("/healthz")});
    QCOMPARE(body.out, QByteArray("ok\n"));
    // Plain HTTP is sent to HTTPS.
    const Result redirect = Run(Tool("curl"), {"-sS", "--max-time", "10", "-o", "/dev/null", "-w",
                                               "%{http_code} %{redirect_url}",
                                               QString("http://localhost:%1/").arg(httpPort_)});
    QVERIFY2(redirect.out.startsWith("301 https://localhost"), redirect.out.constData());
}

void TlsTest::publicAndSignedRequests() {
    const QStringList ca{"-sS", "--max-time", "10", "--cacert", dir_ + "/ca.pem"};
    const Result board = Run(Tool("curl"), ca + QStringList{Https("/v1/boards/all")});
    QCOMPARE(board.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(board.out).object();
    QVERIFY2(json.value("entries").isArray(), board.out.constData());
    QCOMPARE(json.value("page").toInt(), 1);
    // The counters are the operator's: not through the proxy, only on loopback.
    QCOMPARE(Curl({"--cacert", dir_ + "/ca.pem"}, {Https("/metrics")}), QStringList({"403"}));
    QCOMPARE(Curl({}, {Direct("/metrics")}), QStringList({"200"}));

    // Signed as the game signs: the target and body reach the server as sent.
    TestPlayer player;
    const std::string body = R"({"name": "Behind TLS"})";
    const auto sign = [&](const std::string &method, const std::string &target,
                          const std::string &content) {
        return QString::fromStdString(
            "Authorization: " +
            player.Authorization(method, target, content, WallClockMs() / 1000));
    };
    const Result registered =
        Run(Tool("curl"), ca + QStringList{"-w", "\n%{http_code}", "-X", "POST", "-H",
                                           sign("POST", "/v1/players", body), "--data-binary",
                                           QString::fromStdString(body), Https("/v1/players")});
    QVERIFY2(registered.out.endsWith("\n201"), registered.out.constData());
    const Result me = Run(Tool("curl"), ca + QStringList{"-H", sign("GET", "/v1/players/me", {}),
                                                         Https("/v1/players/me")});
    QCOMPARE(QJsonDocument::fromJson(me.out).object().value("name").toString(),
             QString("Behind TLS"));
}

void TlsTest::bodyBoundAtTheProxy() {
    // Just over the server's bound: nginx refuses it; just under: it reaches the server,
    // which asks for a signature.
    const QString target = Https("/v1/runs?seconds=1&objects=5&sha256=" + QString(64, '0'));
    for (const auto &[size, status] :
         {std::pair{16 * 1024 * 1024 + 1, "413"}, std::pair{16 * 1024 * 1024 - 4096, "401"}}) {
        const QString path = dir_ + "/upload";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(size));
        file.close();
        QCOMPARE(Curl({"--cacert", dir_ + "/ca.pem", "-X", "POST", "-H",
                       "Content-Type: application/x-morvane-replay", "--data-binary", "@" + path},
                      {target}),
                 QStringList({status}));
        QFile::remove(path);
    }
}

void TlsTest::forwardedAddressFromTheProxyOnly() {
    // Unsigned registrations: each counts against its client's limit, and is refused with 401
    // until the limit is reached, with 429 after.
    const int burst = 10;
    const QStringList viaProxy{"--cacert", dir_ + "/ca.pem", "-X", "POST"};
    const auto times = [](int n, const QString &url) {
        QStringList urls;
        for (int i = 0; i < n; ++i)
            urls << url;
        return urls;
    };
    const QStringList first = Curl(viaProxy + QStringList{"--interface", "127.0.0.3"},
                                   times(burst + 1, Https("/v1/players")));
    QCOMPARE(first, times(burst, "401") << "429");
    // Behind the same proxy, another client is another count.
    QCOMPARE(Curl(viaProxy + QStringList{"--interface", "127.0.0.4"}, {Https("/v1/players")}),
             QStringList({"401"}));
    // A client naming the limited one through the proxy: the proxy's header says who it is.
    QCOMPARE(
        Curl(viaProxy + QStringList{"--interface", "127.0.0.5", "-H", "X-Forwarded-For: 127.0.0.3"},
             {Https("/v1/players")}),
        QStringList({"401"}));
    // Straight to the server, the header is no one's word: the connection counts, so neither
    // does a limited address borrow another's count nor a fresh one escape its own.
    const QStringList direct{"-X",        "POST", "--interface",
                             "127.0.0.6", "-H",   "X-Forwarded-For: 127.0.0.3"};
    QCOMPARE(Curl(direct, times(burst + 1, Direct("/v1/players"))), times(burst, "401") << "429");
    QCOMPARE(Curl({"-X", "POST", "--interface", "127.0.0.3", "-H", "X-Forwarded-For: 127.0.0.7"},
                  {Direct("/v1/players")}),
             QStringList({"429"}));
}

QTEST_GUILESS_MAIN(TlsTest)
#include "tst_server_tls.moc"
