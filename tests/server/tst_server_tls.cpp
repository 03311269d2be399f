#include "ServerTestSupport.h"
#include "TlsProxy.h"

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
#include <memory>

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
    QProcess server_;
    std::unique_ptr<TlsProxy> proxy_;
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
    serverPort_ = FreeLoopbackPort();
    QVERIFY2(StartAndWait(server_, MORVANE_SERVER,
                          {"--listen", QString("127.0.0.1:%1").arg(serverPort_), "--database",
                           "sqlite:" + folder_.path() + "/table.sqlite", "--verifiers", "0",
                           "--trusted-proxy", "127.0.0.2"},
                          Direct("/healthz"), {}),
             "the server did not start");
    proxy_ = std::make_unique<TlsProxy>(serverPort_);
    QString why;
    QVERIFY2(proxy_->Start(why), qPrintable(why));
    // The proxy's files: its authority's ca.pem among them.
    dir_ = proxy_->Folder();
    httpsPort_ = proxy_->HttpsPort();
    httpPort_ = proxy_->HttpPort();
    QVERIFY2(Curl({"--cacert", dir_ + "/ca.pem"}, {Https("/healthz")}) == QStringList{"200"},
             "nginx does not pass /healthz on (see its error.log)");
}

void TlsTest::cleanupTestCase() {
    if (proxy_) {
        proxy_->Stop();
        if (const QByteArray log = proxy_->ErrorLog(); !log.isEmpty())
            qInfo("nginx: %s", log.constData());
    }
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(10000)) server_.kill();
        server_.waitForFinished(5000);
    }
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
