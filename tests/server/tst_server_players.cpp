/*
 * Sends signed requests straight to the API's handler and checks the status and the error code of
 * each answer. One backend is started for the whole class, and each test builds its own ApiHarness
 * on it and signs with TestPlayer objects, which hold the keys. A player must be registered before
 * other requests are accepted. Time is the harness's clock, moved by hand, so limits of minutes or
 * days are tested to the second without waiting.
 */
#include "ServerTestSupport.h"
#include "core/RequestSignature.h"
#include "store/Store.h"

#include <QJsonDocument>
#include <QTest>

// Registration, signed requests and deleting an account, through the API on a real database.
class PlayersTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test calls this once before the other slots and skips them if it fails. The backend's
    // name goes to the log, so that a failure can be tied to the database it ran on.
    void initTestCase();
    void registration();
    void refusedNameSaysWhy();
    void signatures_data();
    void signatures();
    void reusedNonceAfterItsTimeIsStillRefused();
    void deletedAccount();

  private:
    // Shared by all tests, but signatures() registers the name "Signer" again for each of its
    // rows, so every new ApiHarness has to start without the players of the one before.
    TestBackend backend_;
};

void PlayersTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    qInfo("backend: %s", qPrintable(backend_.Name()));
}

namespace {
// Built as JSON rather than pasted together, so quotes or backslashes in a name cannot break the
// body.
std::string NameBody(const QString &name) {
    return QJsonDocument(QJsonObject{{"name", name}}).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

void PlayersTest::registration() {
    ApiHarness server(backend_);
    TestPlayer zoe, other, third;
    const ApiResponse created =
        server.Call(zoe, "POST", "/v1/players", NameBody("  Zoë O'Neil & Co "));
    // The name was sent with spaces around it; the answer carries the trimmed form.
    QCOMPARE(created.status, 201);
    QCOMPARE(JsonOf(created).value("name").toString(), QString("Zoë O'Neil & Co"));
    QCOMPARE(JsonOf(created).value("key").toString().toStdString(), zoe.Key());

    const ApiResponse me = server.Call(zoe, "GET", "/v1/players/me");
    QCOMPARE(me.status, 200);
    QCOMPARE(JsonOf(me).value("name").toString(), QString("Zoë O'Neil & Co"));

    // One name a key; one key a name, whatever its case or width.
    const ApiResponse again = server.Call(zoe, "POST", "/v1/players", NameBody("Another"));
    QCOMPARE(again.status, 409);
    QCOMPARE(ErrorCode(again), QString("key-has-name"));
    const ApiResponse taken =
        server.Call(other, "POST", "/v1/players", NameBody("ZOË O'NEIL & CO"));
    QCOMPARE(taken.status, 409);
    QCOMPARE(ErrorCode(taken), QString("name-taken"));
    QVERIFY(server.Register(other, "Zoe O'Neil & Co")); // without the accent: another name

    // Correct JSON without the expected member, then bytes that are no JSON at all: both are 400,
    // unlike a readable but unacceptable name, which is 422.
    const ApiResponse noName = server.Call(third, "POST", "/v1/players", R"({"nom": "x"})");
    QCOMPARE(noName.status, 400);
    const ApiResponse notJson = server.Call(third, "POST", "/v1/players", "\xff\xfe{");
    QCOMPARE(notJson.status, 400);
    // The body is good and the path exists; only the method is wrong, hence 405 and not 404.
    QCOMPARE(server.Call(third, "PUT", "/v1/players", NameBody("Third")).status, 405);
}

void PlayersTest::refusedNameSaysWhy() {
    ApiHarness server(backend_);
    TestPlayer player;
    const ApiResponse refused = server.Call(player, "POST", "/v1/players", NameBody("<b>x</b>"));
    QCOMPARE(refused.status, 422);
    QCOMPARE(ErrorCode(refused), QString("bad-name"));
    const QString message = JsonOf(refused).value("error").toObject().value("message").toString();
    QVERIFY2(message.contains("letters, digits, spaces") && message.contains("“<”"),
             qPrintable(message));
    // Nothing was kept: the key may still take a good name.
    QVERIFY(server.Register(player, "Bold"));
}

// "fault" is a word that signatures() turns into one change of a good request. A word without a
// branch there leaves the request good, so a new row needs a new branch too.
void PlayersTest::signatures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    QTest::newRow("none") << "" << 201 << "";
    // The limit is inclusive on both sides: 300 seconds off is taken, 301 is refused.
    QTest::newRow("the time 5 minutes behind") << "time -300" << 201 << "";
    QTest::newRow("the time 5 minutes ahead") << "time +300" << 201 << "";
    QTest::newRow("the time older than 5 minutes") << "time -301" << 401 << "bad-time";
    QTest::newRow("the time further ahead") << "time +301" << 401 << "bad-time";
    QTest::newRow("another body") << "body" << 401 << "bad-signature";
    QTest::newRow("another path") << "path" << 401 << "bad-signature";
    QTest::newRow("another query") << "query" << 401 << "bad-signature";
    QTest::newRow("another method") << "method" << 401 << "bad-signature";
    QTest::newRow("a flipped bit") << "bit" << 401 << "bad-signature";
    QTest::newRow("another key's signature") << "key" << 401 << "bad-signature";
    QTest::newRow("an unknown key") << "unknown" << 401 << "unknown-key";
    QTest::newRow("a nonce used before") << "nonce" << 401 << "nonce-reused";
    QTest::newRow("unsigned") << "unsigned" << 401 << "unsigned";
    QTest::newRow("another scheme") << "scheme" << 401 << "bad-authorization";
    QTest::newRow("a short nonce") << "short nonce" << 401 << "bad-authorization";
    QTest::newRow("a parameter twice") << "twice" << 401 << "bad-authorization";
    QTest::newRow("uppercase hex") << "uppercase" << 401 << "bad-authorization";
}

// A signed POST of a ticket, spoiled as the row says.
void PlayersTest::signatures() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, code);
    ApiHarness server(backend_);
    TestPlayer player, stranger;
    QVERIFY(server.Register(player, "Signer"));
    // Read from the server's own clock, so the offsets in the rows are exact and do not depend on
    // how long the test takes.
    const std::int64_t now = server.NowSeconds();
    std::string target = "/v1/tickets", body, method = "POST";
    ApiRequest request = player.Signed(method, target, body, now);
    if (fault.startsWith("time ")) {
        // mid(5) cuts off "time " and leaves the signed number: "time -301" gives -301.
        request = player.Signed(method, target, body, now + fault.mid(5).toInt());
    } else if (fault == "body") {
        request.body = "{}";
    } else if (fault == "path") {
        // Signed for one path and sent to another. Putting the real target back makes the request
        // reach the tickets route, so only the signature can be at fault; the query and method
        // branches work the same way.
        request = player.Signed(method, "/v1/players", body, now);
        request.target = target;
    } else if (fault == "query") {
        request = player.Signed(method, target + "?x=1", body, now);
        request.target = target;
    } else if (fault == "method") {
        request = player.Signed("PUT", target, body, now);
        request.method = method;
    } else if (fault == "bit") {
        // The signature ends the header, so the fifth character from the end lies within it. It is
        // replaced by another valid digit: the header still parses, and the check of the signature
        // is what fails.
        const std::size_t at = request.authorization.size() - 5;
        request.authorization[at] = request.authorization[at] == '0' ? '1' : '0';
    } else if (fault == "key") {
        // The stranger signs, but names the player's key.
        const ApiRequest forged = stranger.Signed(method, target, body, now);
        // signature= is the last parameter, so everything from there on can be swapped between two
        // headers.
        const std::string signature =
            forged.authorization.substr(forged.authorization.find("signature="));
        request.authorization =
            request.authorization.substr(0, request.authorization.find("signature=")) + signature;
    } else if (fault == "unknown") {
        request = stranger.Signed(method, target, body, now);
    } else if (fault == "nonce") {
        // The first use must succeed. The second is signed one second later, so it is a new, valid
        // request that shares only the nonce.
        QCOMPARE(server.api->Handle(player.Signed(method, target, body, now, "once-only-nonce-1"))
                     .status,
                 201);
        request = player.Signed(method, target, body, now + 1, "once-only-nonce-1");
    } else if (fault == "unsigned") {
        request.authorization.clear();
    } else if (fault == "scheme") {
        // The replacement has the same 15 characters as the scheme's name, so the parameters after
        // it stay intact.
        request.authorization.replace(0, 15, "Morvane-Ed25518");
    } else if (fault == "short nonce") {
        request = player.Signed(method, target, body, now, "short");
    } else if (fault == "twice") {
        // The value repeats the one already there; it is the repetition that is refused, not a
        // contradiction.
        request.authorization += ", time=" + std::to_string(now);
    } else if (fault == "uppercase") {
        // Skips "key=" and raises the 64 digits after it. A key has one accepted spelling, in
        // lower case.
        const std::size_t at = request.authorization.find("key=") + 4;
        for (std::size_t i = at; i < at + 64; ++i)
            request.authorization[i] = char(std::toupper(request.authorization[i]));
    }
    const ApiResponse response = server.api->Handle(request);
    QCOMPARE(response.status, status);
    QCOMPARE(ErrorCode(response), code);
}

// A nonce is remembered for as long as its time would be taken.
void PlayersTest::reusedNonceAfterItsTimeIsStillRefused() {
    ApiHarness server(backend_);
    TestPlayer player;
    QVERIFY(server.Register(player, "Nonce"));
    // The latest time that is accepted now, and it stays acceptable until 300 seconds after
    // itself. A nonce may therefore have to be kept for 600 seconds from its first use.
    const std::int64_t signedAt = server.NowSeconds() + 300;
    QCOMPARE(
        server.api->Handle(player.Signed("POST", "/v1/tickets", "", signedAt, "nonce-at-edge-01"))
            .status,
        201);
    // Nine minutes on the request's time is 1 minute in the past: still taken, still used.
    server.clock.Advance(540 * 1000);
    // After 540 seconds the signed time is 240 seconds behind the clock, inside the limit of 300,
    // so "bad-time" does not apply and the nonce must still be known.
    const ApiResponse replayed =
        server.api->Handle(player.Signed("POST", "/v1/tickets", "", signedAt, "nonce-at-edge-01"));
    QCOMPARE(ErrorCode(replayed), QString("nonce-reused"));
    // Other players have nonces of their own.
    TestPlayer other;
    QVERIFY(server.Register(other, "Other"));
    QCOMPARE(server.api
                 ->Handle(other.Signed("POST", "/v1/tickets", "", server.NowSeconds(),
                                       "nonce-at-edge-01"))
                 .status,
             201);
}

void PlayersTest::deletedAccount() {
    ApiHarness server(backend_);
    TestPlayer leaver, newcomer, early;
    QVERIFY(server.Register(leaver, "Leaver"));
    QCOMPARE(server.Call(leaver, "DELETE", "/v1/players/me").status, 200);
    QCOMPARE(ErrorCode(server.Call(leaver, "POST", "/v1/tickets")), QString("unknown-key"));
    QCOMPARE(ErrorCode(server.Call(leaver, "GET", "/v1/players/me")), QString("unknown-key"));
    // Other requests treat the deleted key as unknown, but registering again says that it was
    // deleted: the key cannot be given a new name.
    QCOMPARE(ErrorCode(server.Call(leaver, "POST", "/v1/players", NameBody("Leaver 2"))),
             QString("key-deleted"));
    // The name waits 30 days for its player to change their mind elsewhere.
    server.clock.Advance(Store::nameQuarantineMs - 1000);
    // One second before the end of the wait. The lower-case spelling shows that the name is held
    // by its key and not by its exact letters.
    QCOMPARE(ErrorCode(server.Call(early, "POST", "/v1/players", NameBody("leaver"))),
             QString("name-taken"));
    // Now exactly nameQuarantineMs have passed, and that is enough. The attempt refused a moment
    // ago did not prolong the wait.
    server.clock.Advance(1000);
    QVERIFY(server.Register(newcomer, "LEAVER"));
}

QTEST_GUILESS_MAIN(PlayersTest)
#include "tst_server_players.moc"
