/*
 * Checks how a request's client address is found and how many requests that client may make, by
 * calling the limiter directly without a server or a socket. Data tables cover the address, the
 * bucket key and the parsing of the proxy list. The remaining tests drive a limiter through a
 * hand-moved clock, so refills are exact and nothing sleeps. Check takes the cost of a request
 * before it is handled, and Answered can give it back once the answer is known.
 */
#include "ServerTestSupport.h"
#include "http/ClientLimits.h"

#include <QTest>

// The client behind a proxy is believed only from the proxies the server is told of, and the
// limits on registrations and tickets count that client: its own burst, refilled with time,
// while its neighbours go on.
class LimitsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void clientAddress_data();
    void clientAddress();
    void keys_data();
    void keys();
    void trustedProxies_data();
    void trustedProxies();
    void burstThenRefill();
    void onlyAnswersThatMakeARowCost_data();
    void onlyAnswersThatMakeARowCost();
    void onlyRegistrationsAndTickets();
    void boundedMemory();
};

namespace {

// Makes a POST, to /v1/tickets unless told otherwise, so a call with two arguments is a request
// that counts against the ticket limit.
ApiRequest From(const std::string &peer, const std::string &forwardedFor,
                const std::string &target = "/v1/tickets") {
    ApiRequest request;
    request.method = "POST";
    request.target = target;
    request.peer = peer;
    request.forwardedFor = forwardedFor;
    return request;
}

std::vector<boost::asio::ip::address> Proxies(const std::string &text) {
    // Dereferences the parse result unchecked: pass it nothing but lists that parse.
    return *ParseTrustedProxies(text);
}

} // namespace

void LimitsTest::clientAddress_data() {
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("forwardedFor");
    QTest::addColumn<QString>("client");
    // Trusted: 10.0.0.1 and ::1.
    QTest::newRow("no proxy") << "192.0.2.7"
                              << ""
                              << "192.0.2.7";
    QTest::newRow("a header from an untrusted peer is ignored") << "192.0.2.7"
                                                                << "198.51.100.1"
                                                                << "192.0.2.7";
    QTest::newRow("from the trusted proxy") << "10.0.0.1"
                                            << "198.51.100.1"
                                            << "198.51.100.1";
    QTest::newRow("the client's own entry on the left is not believed")
        << "10.0.0.1"
        << "203.0.113.9, 198.51.100.1"
        << "198.51.100.1";
    QTest::newRow("through two trusted proxies") << "10.0.0.1"
                                                 << "198.51.100.1, ::1"
                                                 << "198.51.100.1";
    QTest::newRow("trusted proxy with an empty header") << "10.0.0.1"
                                                        << ""
                                                        << "10.0.0.1";
    QTest::newRow("garbage in the header") << "10.0.0.1"
                                           << "not an address"
                                           << "10.0.0.1";
    // The good entry on the right decides first, so what stands left of it does not matter.
    QTest::newRow("garbage left of a good entry") << "10.0.0.1"
                                                  << "<script>, 198.51.100.1"
                                                  << "198.51.100.1";
    QTest::newRow("garbage right of a forged entry") << "10.0.0.1"
                                                     << "203.0.113.9, x"
                                                     << "10.0.0.1";
    QTest::newRow("only trusted proxies in it") << "10.0.0.1"
                                                << "::1"
                                                << "10.0.0.1";
    QTest::newRow("IPv6 client in brackets") << "::1"
                                             << "[2001:db8::5]"
                                             << "2001:db8::5";
    QTest::newRow("IPv4 mapped in IPv6") << "::ffff:10.0.0.1"
                                         << "198.51.100.1"
                                         << "198.51.100.1";
    QTest::newRow("a mapped peer is its IPv4 address") << "::ffff:192.0.2.7"
                                                       << ""
                                                       << "192.0.2.7";
}

void LimitsTest::clientAddress() {
    QFETCH(QString, peer);
    QFETCH(QString, forwardedFor);
    QFETCH(QString, client);
    const std::string found = ClientAddress(From(peer.toStdString(), forwardedFor.toStdString()),
                                            Proxies("10.0.0.1,::1"));
    QCOMPARE(QString::fromStdString(found), client);
}

void LimitsTest::keys_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    QTest::newRow("IPv4") << "192.0.2.7"
                          << "192.0.2.7";
    // The first four groups, 64 bits, make the key. A host can usually pick its own lower half, so
    // a limit on whole addresses could be left behind by changing address.
    QTest::newRow("IPv6 by its /64") << "2001:db8:1:2:aaaa::5"
                                     << "2001:db8:1:2::/64";
    QTest::newRow("none") << ""
                          << "";
    // What is not an address gives the empty key, the same as no address at all.
    QTest::newRow("not an address") << "example.org"
                                    << "";
}

void LimitsTest::keys() {
    QFETCH(QString, address);
    QFETCH(QString, key);
    QCOMPARE(QString::fromStdString(ClientKey(address.toStdString())), key);
}

void LimitsTest::trustedProxies_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("one") << "127.0.0.1" << 1;
    QTest::newRow("two with spaces") << "127.0.0.1 , ::1" << 2;
    QTest::newRow("empty") << "" << -1;
    // The comma leaves an empty second entry, and one bad entry refuses the whole list rather than
    // being dropped.
    QTest::newRow("a trailing comma") << "127.0.0.1," << -1;
    QTest::newRow("a host name") << "localhost" << -1;
    QTest::newRow("a network") << "10.0.0.0/8" << -1;
}

void LimitsTest::trustedProxies() {
    QFETCH(QString, text);
    QFETCH(int, count);
    const auto parsed = ParseTrustedProxies(text.toStdString());
    // A refused list is told apart from a parsed one by -1, as a size cannot be negative.
    QCOMPARE(parsed ? int(parsed->size()) : -1, count);
}

void LimitsTest::burstThenRefill() {
    TestClock clock;
    ClientLimits limits(clock.clock(), Proxies("127.0.0.1"));
    // Check returns a refusal or nothing, so "allowed" is its negation. Asking is not free: each
    // allowed call uses up one request of that client's burst.
    const auto allowed = [&](const std::string &client, const std::string &target) {
        return !limits.Check(From("127.0.0.1", client, target));
    };
    // The clock stands still here, so nothing is refilled while the burst is used up.
    for (int i = 0; i < int(ClientLimits::tickets.burst); ++i)
        QVERIFY(allowed("198.51.100.1", "/v1/tickets"));
    const auto refusal = limits.Check(From("127.0.0.1", "198.51.100.1"));
    QVERIFY(refusal);
    QCOMPARE(refusal->status, 429);
    QCOMPARE(ErrorCode(*refusal), QString("rate-limited"));
    QCOMPARE(refusal->headers,
             (std::vector<std::pair<std::string, std::string>>{{"Retry-After", "5"}}));
    // Its neighbour behind the same proxy, and its own registrations, are apart.
    QVERIFY(allowed("198.51.100.2", "/v1/tickets"));
    QVERIFY(allowed("198.51.100.1", "/v1/players"));
    // One more every 5 seconds.
    clock.Advance(4900);
    QVERIFY(!allowed("198.51.100.1", "/v1/tickets"));
    clock.Advance(200);
    QVERIFY(allowed("198.51.100.1", "/v1/tickets"));
    QVERIFY(!allowed("198.51.100.1", "/v1/tickets"));
    // Refilled, but never beyond the burst.
    clock.Advance(24 * 3600 * 1000);
    for (int i = 0; i < int(ClientLimits::tickets.burst); ++i)
        QVERIFY(allowed("198.51.100.1", "/v1/tickets"));
    QVERIFY(!allowed("198.51.100.1", "/v1/tickets"));

    // Registrations: 10, then 10 an hour (the one above is long refilled).
    for (int i = 0; i < int(ClientLimits::registrations.burst); ++i)
        QVERIFY(allowed("198.51.100.1", "/v1/players"));
    QVERIFY(!allowed("198.51.100.1", "/v1/players"));
    // 10 an hour is one every 360 seconds, so this advance buys exactly one registration.
    clock.Advance(360 * 1000);
    QVERIFY(allowed("198.51.100.1", "/v1/players"));
    QVERIFY(!allowed("198.51.100.1", "/v1/players"));
}

// A game registers its name again at every start and gets "this key has a name already":
// eleven starts an hour must not lock its player out. Every other answer costs as before.
void LimitsTest::onlyAnswersThatMakeARowCost_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    // An empty code stands for a success, which carries no error code.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("costs");
    QTest::newRow("a name registered") << "/v1/players" << 201 << "" << true;
    // The one row that costs nothing. The next row has the same 409 with another code, and the
    // last has the same code on the ticket route, so status, code and route cannot each decide
    // alone.
    QTest::newRow("the key has its name already")
        << "/v1/players" << 409 << "key-has-name" << false;
    QTest::newRow("a name taken") << "/v1/players" << 409 << "name-taken" << true;
    QTest::newRow("a name refused") << "/v1/players" << 422 << "bad-name" << true;
    QTest::newRow("a bad signature") << "/v1/players" << 401 << "bad-signature" << true;
    QTest::newRow("a ticket refused") << "/v1/tickets" << 409 << "key-has-name" << true;
}

void LimitsTest::onlyAnswersThatMakeARowCost() {
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(bool, costs);
    TestClock clock;
    // With no trusted proxies the peer is the client, and the empty forwarded header plays no
    // part.
    ClientLimits limits(clock.clock(), {});
    const ApiRequest request = From("192.0.2.9", "", target.toStdString());
    ApiResponse answer = ErrorResponse(status, code.toStdString(), "as sent");
    if (code.isEmpty()) {
        answer = ApiResponse();
        answer.status = status;
    }
    const int burst = int(target == "/v1/players" ? ClientLimits::registrations.burst
                                                  : ClientLimits::tickets.burst);
    // Ten times the burst, each answered so: refused after the burst only if each one costs.
    int allowed = 0;
    for (int i = 0; i < 10 * burst; ++i) {
        // A refused request gets no answer from a handler, so Answered is called just for those
        // that passed, after their Check.
        if (limits.Check(request)) continue;
        ++allowed;
        limits.Answered(request, answer);
    }
    // With a registration burst of 10, 100 requests are tried on a still clock: 10 pass if each
    // one costs, all 100 if the cost is given back every time.
    QCOMPARE(allowed, costs ? burst : 10 * burst);
}

void LimitsTest::onlyRegistrationsAndTickets() {
    TestClock clock;
    ClientLimits limits(clock.clock(), {});
    for (int i = 0; i < 200; ++i) {
        ApiRequest board = From("192.0.2.7", "", "/v1/boards/all");
        board.method = "GET";
        QVERIFY(!limits.Check(board));
        QVERIFY(!limits.Check(From("192.0.2.7", "", "/v1/runs?seconds=1")));
        // Begins with the path of a limited route but is not that route, so a match by prefix
        // would fail here.
        QVERIFY(!limits.Check(From("192.0.2.7", "", "/v1/tickets/0123/start")));
    }
    // Not merely allowed: requests without a limit must not take up a place among the remembered
    // clients either.
    QCOMPARE(limits.Clients(), std::size_t(0));
}

void LimitsTest::boundedMemory() {
    TestClock clock;
    ClientLimits limits(clock.clock(), {});
    // Spreads the index over the last three bytes, so indexes below 2^24 give different addresses:
    // 65794 becomes 10.1.1.2.
    const auto address = [](std::size_t i) {
        return "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." +
               std::to_string(i & 255);
    };
    // One ticket request from each address leaves each bucket one short of full, and the still
    // clock keeps it so.
    for (std::size_t i = 0; i < ClientLimits::maxClients; ++i)
        QVERIFY(!limits.Check(From(address(i), "")));
    QCOMPARE(limits.Clients(), ClientLimits::maxClients);
    // Every bucket is in use: a newcomer waits.
    QVERIFY(limits.Check(From("192.0.2.1", "")));
    QCOMPARE(limits.Clients(), ClientLimits::maxClients);
    // Once they are full again they are forgotten, and the newcomer comes in.
    clock.Advance(10 * 1000);
    QVERIFY(!limits.Check(From("192.0.2.1", "")));
    QCOMPARE(limits.Clients(), std::size_t(1));
}

QTEST_GUILESS_MAIN(LimitsTest)
#include "tst_server_limits.moc"
