/*
 * Puts an HttpServer in front of the real API and talks to it in raw bytes, so that requests can
 * be cut short, oversized or plain nonsense. Each case that needs a server makes a Running with
 * its own port and API, then opens one Client per connection and looks at the status it reads or
 * at whether the server closes. Cases about time and connection count pass smaller Options to stay
 * quick. The backend is started once, and the limit on open files is raised with it, since both
 * ends of every connection live in this process.
 */
#include "LoopbackClient.h"
#include "ServerOptions.h"
#include "ServerTestSupport.h"
#include "http/HttpServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// The HTTP layer on real sockets on loopback: its bounds on sizes, times and connections,
// and that it keeps answering whatever a client sends or leaves unsent.
class HttpTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void defaultsAreTheDocumentedOnes();
    void keepAlive();
    void routes();
    void oversizeHeader();
    void oversizeBody_data();
    void oversizeBody();
    void slowHeaderIsClosed();
    void halfSentRequestsHoldUpNobody();
    void randomBytes();
    void connectionBound();

  private:
    TestBackend backend_;
};

namespace {

// Waits up to 10 s for `done`.
template <class Done> bool Within(Done done) {
    // The condition is tried before the deadline, so one that already holds costs no sleep. Used
    // for the server's count of open connections, which follows a client's connect or close with
    // some delay.
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

// HTTP/1.1 without a Connection header, so the connection stays open after the answer.
const std::string healthz = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The server, its API on a fresh database, on a free port of loopback.
struct Running {
    // Options come by value, and host and port are overwritten whatever the caller set. Port 0
    // lets the system pick a free one, which Port() then reports.
    Running(TestBackend &backend, HttpServer::Options options = {}) : harness(backend) {
        options.host = "127.0.0.1";
        options.port = 0;
        // The handler reaches the API through this, so a Running must not move once built.
        // BodyLimit is handed over as a function because the bound depends on the request: small
        // for most, large for replays.
        server = std::make_unique<HttpServer>(
            options, [this](const ApiRequest &request) { return harness.api->Handle(request); },
            &Api::BodyLimit);
        server->Start();
    }
    int Port() const { return server->Port(); }
    // Opens a new connection each time, so it also shows that the server still accepts.
    int Health() {
        Client client(Port());
        client.Send(healthz);
        return client.Status();
    }
    ApiHarness harness;
    // Declared after harness and so destroyed before it: the handler uses the API for as long as
    // the server exists.
    std::unique_ptr<HttpServer> server;
};

} // namespace

void HttpTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    // Hundreds of connections, on both ends of loopback.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit as far as the hard one without privileges. 300
    // connections take 600 descriptors here, before those of the database.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    QVERIFY2(limit.rlim_cur >= 1024, "too few file descriptors for this suite");
}

// The header timeout has a default in HttpServer::Options and another in the parsed options; both
// are pinned so that they cannot drift apart.
void HttpTest::defaultsAreTheDocumentedOnes() {
    const HttpServer::Options options;
    QCOMPARE(options.headerTimeout, std::chrono::milliseconds(10000));
    QCOMPARE(options.headerLimit, std::size_t(8 * 1024));
    const ParsedOptions parsed = ParseServerOptions({"morvane-server"});
    QCOMPARE(parsed.action, ParsedOptions::Run);
    QCOMPARE(parsed.options.headerTimeout, std::chrono::milliseconds(10000));
    QCOMPARE(parsed.options.host, QString("127.0.0.1"));
    QCOMPARE(parsed.options.port, defaultPort);
    QCOMPARE(Api::bodyLimit, std::size_t(64 * 1024));
    QCOMPARE(Api::replayLimit, std::size_t(16 * 1024 * 1024));
    // Covers both ways to give a value, as the next argument and after an equals sign. The
    // brackets of an IPv6 address are removed, and the timeout is given in seconds but kept in
    // milliseconds.
    const ParsedOptions listen =
        ParseServerOptions({"morvane-server", "--listen", "[::1]:9000", "--header-timeout=2"});
    QCOMPARE(listen.options.host, QString("::1"));
    QCOMPARE(listen.options.port, 9000);
    QCOMPARE(listen.options.headerTimeout, std::chrono::milliseconds(2000));
    // A host without a port, a negative count and an unknown option are each an error, not a fall
    // back to the default.
    QCOMPARE(ParseServerOptions({"morvane-server", "--listen", "nowhere"}).action,
             ParsedOptions::Error);
    QCOMPARE(ParseServerOptions({"morvane-server", "--verifiers", "-1"}).action,
             ParsedOptions::Error);
    QCOMPARE(ParseServerOptions({"morvane-server", "--bogus"}).action, ParsedOptions::Error);
}

void HttpTest::keepAlive() {
    Running running(backend_);
    Client client(running.Port());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(client.Send(healthz));
        const std::string response = client.Response();
        // rfind from position 0 asks whether the response starts with this text.
        QVERIFY2(response.rfind("HTTP/1.1 200", 0) == 0, response.c_str());
        QVERIFY(response.find("\r\n\r\nok\n") != std::string::npos);
    }
    // Two at once, answered in order.
    QVERIFY(client.Send(healthz + "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n"));
    // The two requests have different statuses, so answers in the wrong order would show.
    QCOMPARE(client.Status(), 200);
    QCOMPARE(client.Status(), 404);
    QVERIFY(client.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    QCOMPARE(client.Status(), 200);
    QVERIFY(client.ClosedWithin(5000));
}

void HttpTest::routes() {
    Running running(backend_);
    const auto status = [&](const std::string &request) {
        Client client(running.Port());
        client.Send(request);
        return client.Status();
    };
    QCOMPARE(status("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), 200);
    QCOMPARE(status("GET /v1/boards/day HTTP/1.1\r\nHost: x\r\n\r\n"), 200);
    QCOMPARE(status("GET /v1/boards/day?page=zero HTTP/1.1\r\nHost: x\r\n\r\n"), 400);
    QCOMPARE(status("GET /no/such/thing HTTP/1.1\r\nHost: x\r\n\r\n"), 404);
    // No signature, so the 401 comes from the API: the request passed the HTTP layer.
    QCOMPARE(status("POST /v1/tickets HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"), 401);
    Client head(running.Port());
    head.Send("HEAD /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string response = head.Response(300);
    // HEAD announces the length GET would send, the three bytes of "ok" and its line break, but
    // sends no body after the blank line.
    QVERIFY2(response.find("Content-Length: 3\r\n") != std::string::npos, response.c_str());
    QVERIFY(response.substr(response.find("\r\n\r\n") + 4).empty());
}

void HttpTest::oversizeHeader() {
    Running running(backend_);
    Client client(running.Port());
    // With request line, Host and blank line this makes 9046 bytes, over the bound of 8192. The
    // one below comes to 7946.
    client.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(9000, 'a') +
                "\r\n\r\n");
    QCOMPARE(client.Status(), 431);
    // The connection cannot be used further: what is left of the header would be read as the next
    // request.
    QVERIFY(client.ClosedWithin(5000));
    // Just under the bound is fine.
    Client fits(running.Port());
    fits.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(7900, 'a') +
              "\r\n\r\n");
    QCOMPARE(fits.Status(), 200);
}

void HttpTest::oversizeBody_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("status");
    // Exactly at the bound is allowed; the next row has one byte more and is refused.
    QTest::newRow("64 KiB to a ticket") << "/v1/tickets" << 64 * 1024 << false << 401;
    QTest::newRow("64 KiB + 1 to a ticket") << "/v1/tickets" << 64 * 1024 + 1 << false << 413;
    QTest::newRow("64 KiB + 1 chunked") << "/v1/players" << 64 * 1024 + 1 << true << 413;
    // Far over the 64 KiB of the other targets, but runs carry a replay and have the bound of 16
    // MiB.
    QTest::newRow("a replay of 1 MiB") << "/v1/runs" << 1024 * 1024 << false << 401;
    QTest::newRow("a replay of 16 MiB + 1") << "/v1/runs" << 16 * 1024 * 1024 + 1 << false << 413;
    // A chunked body announces no total, so the server has to add up the chunks as they arrive.
    QTest::newRow("16 MiB + 1 chunked") << "/v1/runs/0123456789abcdef0123456789abcdef/replay"
                                        << 16 * 1024 * 1024 + 1 << true << 413;
}

// Unsigned, so 401 once read whole: 413 is said before the body is kept.
void HttpTest::oversizeBody() {
    QFETCH(QString, target);
    QFETCH(int, size);
    QFETCH(bool, chunked);
    QFETCH(int, status);
    Running running(backend_);
    Client client(running.Port());
    const std::string method = target.endsWith("/replay") ? "PUT" : "POST";
    std::string request = method + " " + target.toStdString() + " HTTP/1.1\r\nHost: x\r\n";
    if (chunked) {
        request += "Transfer-Encoding: chunked\r\n\r\n";
        const std::string chunk(64 * 1024, 'z');
        std::string body;
        // 64 KiB + 1 becomes a chunk of 65536 bytes, written as 10000 in hex, and one of a single
        // byte; 16 MiB + 1 becomes 256 full chunks and one of a byte.
        for (int left = size; left > 0; left -= int(chunk.size())) {
            const int n = std::min<int>(left, int(chunk.size()));
            char head[32];
            std::snprintf(head, sizeof head, "%x\r\n", n);
            body += head + chunk.substr(0, std::size_t(n)) + "\r\n";
        }
        // The chunk of size zero ends the body.
        request += body + "0\r\n\r\n";
    } else {
        request += "Content-Length: " + std::to_string(size) + "\r\n\r\n" +
                   std::string(std::size_t(size), 'z');
    }
    client.Send(request); // may fail part-way once the server has answered and closed
    QCOMPARE(client.Status(10000), status);
}

void HttpTest::slowHeaderIsClosed() {
    HttpServer::Options options;
    options.headerTimeout = std::chrono::milliseconds(400);
    Running running(backend_, options);
    Client slow(running.Port());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(slow.Send("GET /healthz HTTP/1.1\r\nHost:"));
    QVERIFY(slow.ClosedWithin(5000));
    // The server may start counting when it accepts, a little before this clock starts, so 50 ms
    // less than the timeout is allowed.
    QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
    // Trickling bytes does not buy time: the header as a whole has the deadline.
    Client trickle(running.Port());
    clock.restart();
    bool closed = false;
    // Forty rounds of up to 50 ms last about 2 s. If each byte renewed the 400 ms, the connection
    // would outlive them all; with one deadline it is closed well before the 1900 ms checked
    // below.
    for (int i = 0; i < 40 && !closed; ++i) {
        trickle.Send("X");
        closed = trickle.ClosedWithin(50);
    }
    QVERIFY(closed);
    QVERIFY(clock.elapsed() < 1900);
    // A kept-alive connection that says nothing more is closed after the same time.
    Client idle(running.Port());
    // The first request is answered in full, so the time that runs out here is that of waiting for
    // a second one.
    idle.Send(healthz);
    QCOMPARE(idle.Status(), 200);
    QVERIFY(idle.ClosedWithin(5000));
}

void HttpTest::halfSentRequestsHoldUpNobody() {
    Running running(backend_); // the default 10 s: the half-sent stay for the whole test
    std::vector<std::unique_ptr<Client>> halfSent;
    for (int i = 0; i < 300; ++i) {
        halfSent.push_back(std::make_unique<Client>(running.Port()));
        QVERIFY(halfSent.back()->Connected());
        // Odd ones stop inside a header, even ones have a whole header but only 3 of the 500 bytes
        // of body: the two places where a server waits for more.
        QVERIFY(halfSent.back()->Send(
            i % 2 ? "GET /healthz HTTP/1.1\r\nHo"
                  : "POST /v1/runs HTTP/1.1\r\nContent-Length: 500\r\n\r\nabc"));
    }
    // The clock starts only when the server holds all 300, so the answers are measured beside
    // them.
    QVERIFY(Within([&] { return running.server->OpenConnections() >= 300; }));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(running.Health(), 200);
    qInfo("20 answers of /healthz beside 300 half-sent requests: %lld ms", clock.elapsed());
    // Waiting for even one half-sent request to run into its 10 s would break this bound.
    QVERIFY(clock.elapsed() < 5000);
}

void HttpTest::randomBytes() {
    Running running(backend_);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(20270102);
    for (int i = 0; i < 60; ++i) {
        Client client(running.Port());
        std::string bytes(std::size_t(1 + random() % 8192), '\0');
        for (char &c : bytes)
            c = char(random());
        // A third of the rounds stay pure noise, a third start with a good request line, and a
        // third send the noise as a chunked body, so that each stage of parsing gets some.
        if (i % 3 == 1) bytes = "GET / HTTP/1.1\r\n" + bytes; // a start, then nonsense
        if (i % 3 == 2)
            bytes = "POST /v1/runs HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + bytes;
        // The blank line at the end keeps a round from merely waiting for the rest of a header.
        client.Send(bytes + "\r\n\r\n");
        const int status = client.Status(3000);
        // 0 passes beside the three refusals, but a success or a server error does not.
        QVERIFY2(status == 0 || status == 400 || status == 413 || status == 431,
                 qPrintable(QString::number(status)));
    }
    QCOMPARE(running.Health(), 200);
}

void HttpTest::connectionBound() {
    HttpServer::Options options;
    options.maxConnections = 50;
    Running running(backend_, options);
    std::vector<std::unique_ptr<Client>> open;
    for (int i = 0; i < 50; ++i) {
        open.push_back(std::make_unique<Client>(running.Port()));
        // The header is never finished, so the connection keeps its place for up to the default 10
        // s.
        open.back()->Send("GET /healthz HTTP/1.1\r\n");
    }
    // All 50 must be counted before the next one connects, or that one could get a place.
    QVERIFY(Within([&] { return running.server->OpenConnections() == 50; }));
    Client beyond(running.Port());
    QVERIFY(beyond.ClosedWithin(5000));
    QCOMPARE(running.server->OpenConnections(), std::size_t(50));
    // Destroying the clients closes their sockets. The wait for 0 comes before Health, which needs
    // a free place itself and shows that places are given back.
    open.clear();
    QVERIFY(Within([&] { return running.server->OpenConnections() == 0; }));
    QCOMPARE(running.Health(), 200);
}

QTEST_GUILESS_MAIN(HttpTest)
#include "tst_server_http.moc"
