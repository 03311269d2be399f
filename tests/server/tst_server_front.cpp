/*
 * Feeds requests straight into Front, with no socket between, and checks what comes out on three
 * sides: the response, the log line and the counters on /metrics. Cases that need a running API
 * build a Fixture of their own on the one backend that initTestCase starts, so counts and log
 * lines begin empty in each. Front learns of a request in one of two ways, Handle for those it
 * answers and Refused for those turned away earlier, and both must show up in the log and the
 * counters alike. The remaining cases call the free functions RouteOf, DecideRun and ReasonName,
 * which supply the names used as labels.
 */
#include "ServerTestSupport.h"
#include "api/Front.h"
#include "store/Store.h"

#include <QRegularExpression>
#include <QTest>

// What an operator sees of each request: one log line with no address, id or query, and
// /metrics in Prometheus's text format with the requests, the queue, the verifications and
// the runs decided by reason.
class FrontTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void routes_data();
    void routes();
    void logLines();
    void metrics();
    void everyRefusalHasItsName_data();
    void everyRefusalHasItsName();

  private:
    // Shared by the cases and started once; a Fixture can only be built after that.
    TestBackend backend_;
};

namespace {

struct Fixture {
    // Members are built in the order they are declared, not in the order of this list: server
    // comes first because limits and store take its clock and database. The log callback captures
    // this, so a Fixture has to stay where it was made.
    explicit Fixture(TestBackend &backend)
        : server(backend), limits(server.clock.clock(), {}),
          store(*server.database, server.clock.clock()),
          front(*server.api, limits, metrics, store,
                [this](const std::string &line) { lines.push_back(line); }) {}
    ApiResponse Get(const std::string &target) {
        ApiRequest request;
        request.method = "GET";
        request.target = target;
        // The same peer for each Get, so logLines has a known address to look for in the output.
        request.peer = "198.51.100.23";
        return front.Handle(request);
    }
    ApiHarness server;
    ClientLimits limits;
    Metrics metrics;
    Store store;
    std::vector<std::string> lines;
    // Declared last, so it goes first: front refers to the limits, metrics and store above it, and
    // its callback writes to lines.
    Front front;
};

} // namespace

void FrontTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
}

void FrontTest::routes_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("route");
    // As long as a real id needs to be for RouteOf to replace it with a placeholder.
    const QString id(32, 'a');
    QTest::newRow("page") << "/?page=2"
                          << "/";
    QTest::newRow("board") << "/v1/boards/week?page=3"
                           << "/v1/boards/week";
    QTest::newRow("run") << "/v1/runs/" + id << "/v1/runs/{run}";
    QTest::newRow("replay upload") << "/v1/runs/" + id + "/replay"
                                   << "/v1/runs/{run}/replay";
    QTest::newRow("replay download") << "/v1/replays/" + id << "/v1/replays/{run}";
    QTest::newRow("ticket start") << "/v1/tickets/" + id + "/start"
                                  << "/v1/tickets/{ticket}/start";
    // Everything from the question mark on is dropped, even where the query carries a ticket id.
    QTest::newRow("run sent") << "/v1/runs?seconds=1&objects=2&sha256=00&ticket=" + id
                              << "/v1/runs";
    // Paths outside the known routes share one name. Otherwise a client could add a new label to
    // /metrics with each path it makes up.
    QTest::newRow("unknown") << "/wp-login.php"
                             << "other";
    QTest::newRow("unknown under v1") << "/v1/boards/year"
                                      << "other";
    // A known route with something after it is not that route: the whole path has to match, not
    // just its start.
    QTest::newRow("too deep") << "/v1/runs/" + id + "/replay/x"
                              << "other";
}

void FrontTest::routes() {
    QFETCH(QString, target);
    QFETCH(QString, route);
    QCOMPARE(QString::fromStdString(RouteOf(target.toStdString())), route);
}

// Five requests, three through Handle and two through Refused, give five lines in the order they
// were made.
void FrontTest::logLines() {
    Fixture fixture(backend_);
    const std::string id(32, 'b');
    fixture.Get("/v1/boards/all?page=1");
    // No such run exists, yet the line still names the route: the name comes from the shape of the
    // path, not from the outcome.
    fixture.Get("/v1/replays/" + id);
    ApiRequest odd;
    // A line break in the method would split the entry in two and let a client write log lines of
    // its own; it comes out as a question mark.
    odd.method = "G\nET";
    odd.target = "/x";
    fixture.front.Handle(odd);
    // Refused by the HTTP layer before the API saw them: too large, and not even a header.
    fixture.front.Refused("PUT", "/v1/runs/" + id + "/replay?x=1", 413);
    // With no method and no target the line keeps its columns: a dash for the one, "other" for the
    // other.
    fixture.front.Refused("", "", 431);
    // Checked before the loop, which uses the index of each line to read the five entries of
    // expected.
    QCOMPARE(fixture.lines.size(), std::size_t(5));
    const QRegularExpression shape(R"(^morvane-server: ([A-Z?-]+) (\S+) (\d{3}) \d+\.\d ms$)");
    const QStringList expected[] = {{"GET", "/v1/boards/all", "200"},
                                    {"GET", "/v1/replays/{run}", "404"},
                                    {"G?ET", "other", "404"},
                                    {"PUT", "/v1/runs/{run}/replay", "413"},
                                    {"-", "other", "431"}};
    for (std::size_t i = 0; i < fixture.lines.size(); ++i) {
        const QString line = QString::fromStdString(fixture.lines[i]);
        const auto match = shape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // The first captured text is the whole match; mid(1) leaves method, route and status.
        QCOMPARE(match.capturedTexts().mid(1), expected[i]);
        // Nothing that names a client or a run.
        QVERIFY(!line.contains("198.51.100.23") && !line.contains(QString::fromStdString(id)) &&
                !line.contains("page="));
    }
}

void FrontTest::metrics() {
    Fixture fixture(backend_);
    TestPlayer player;
    QVERIFY(fixture.server.Register(player, "Counted"));
    // Put into the store directly and left undecided, so the queue gauge reads 1. The calls to
    // Decided further down only feed the counters and do not take it out.
    Store::Submission run;
    run.player = player.Key();
    run.seconds = 3;
    run.objects = 5;
    run.replay = QByteArray("waiting");
    run.replaySha256 = crypto::Sha256Hex("waiting");
    fixture.store.Submit(run);
    for (int i = 0; i < 2; ++i)
        fixture.Get("/v1/boards/all");
    fixture.Get("/nowhere");
    // Tickets from one address beyond its limit: 429s, counted as such.
    for (int i = 0; i < int(ClientLimits::tickets.burst) + 2; ++i) {
        // Unsigned, so each is answered 401 while the burst lasts and the last two 429. The
        // samples below spell out 60 and 2: a change of the burst has to be made there too.
        ApiRequest ticket;
        ticket.method = "POST";
        ticket.target = "/v1/tickets";
        ticket.peer = "192.0.2.1";
        fixture.front.Handle(ticket);
    }
    fixture.front.Refused("POST", "/v1/runs?seconds=1", 413);
    // Buckets are cumulative: 0.04 s falls under 0.05 and all larger bounds, 0.3 s is first
    // counted at 0.5, and 40 s is beyond 30 and only in +Inf. Hence 1, 1, 2, 2, 3 and a sum of
    // 40.34.
    fixture.metrics.Decided({run_state::board, "", false}, std::chrono::milliseconds(40));
    fixture.metrics.Decided({run_state::refused, "god mode was on during the game", false},
                            std::chrono::milliseconds(300));
    fixture.metrics.Decided({run_state::refused, "god mode was on during the game", false},
                            std::chrono::seconds(40));

    const ApiResponse scraped = fixture.Get("/metrics");
    QCOMPARE(scraped.status, 200);
    QVERIFY(QString::fromStdString(scraped.contentType).startsWith("text/plain; version=0.0.4"));
    // Samples are compared with whole lines, so one ending in 2 is not satisfied by a line ending
    // in 20.
    const QStringList lines = QString::fromStdString(scraped.body).split('\n', Qt::SkipEmptyParts);
    for (const char *sample :
         {"morvane_http_requests_total{route=\"/v1/boards/all\",status=\"200\"} 2",
          "morvane_http_requests_total{route=\"other\",status=\"404\"} 1",
          "morvane_http_requests_total{route=\"/v1/tickets\",status=\"401\"} 60",
          "morvane_http_requests_total{route=\"/v1/tickets\",status=\"429\"} 2",
          "morvane_http_requests_total{route=\"/v1/runs\",status=\"413\"} 1",
          "morvane_queue_runs 1", "morvane_verification_seconds_bucket{le=\"0.05\"} 1",
          "morvane_verification_seconds_bucket{le=\"0.25\"} 1",
          "morvane_verification_seconds_bucket{le=\"0.5\"} 2",
          "morvane_verification_seconds_bucket{le=\"30\"} 2",
          "morvane_verification_seconds_bucket{le=\"+Inf\"} 3",
          "morvane_verification_seconds_count 3", "morvane_verification_seconds_sum 40.34",
          "morvane_runs_decided_total{state=\"board\",reason=\"\"} 1",
          "morvane_runs_decided_total{state=\"refused\",reason=\"god-mode\"} 2"})
        QVERIFY2(lines.contains(sample), sample);
    // Every line is a comment or a sample, as Prometheus reads them; each family is typed.
    const QRegularExpression sampleLine(
        R"(^([a-z_]+)(\{[a-z_]+="[^"\\\n]*"(,[a-z_]+="[^"\\\n]*")*\})? [0-9.e+-]+$)");
    // Filled while reading down, so a family's TYPE line has to come before its first sample.
    QStringList typed;
    for (const QString &line : lines) {
        // Split at spaces, the third field of a TYPE line is the family's name.
        if (line.startsWith("# TYPE ")) typed << line.section(' ', 2, 2);
        if (line.startsWith('#')) continue;
        const auto match = sampleLine.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QString family = match.captured(1);
        // A histogram is typed once under its bare name, while its samples carry a suffix:
        // morvane_verification_seconds_bucket belongs to morvane_verification_seconds. The suffix
        // is cut only when the full name is not typed itself.
        for (const char *suffix : {"_bucket", "_sum", "_count"})
            if (!typed.contains(family) && family.endsWith(suffix)) family.chop(qstrlen(suffix));
        QVERIFY2(typed.contains(family), qPrintable(line));
    }
    ApiRequest post;
    post.method = "POST";
    post.target = "/metrics";
    QCOMPARE(fixture.front.Handle(post).status, 405);
}

void FrontTest::everyRefusalHasItsName_data() {
    // The key that everyRefusalHasItsName compares in its list of ifs. A key missing there would
    // leave the run good and fail the row.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("name");
    QTest::newRow("unreadable") << "unusable"
                                << "unreadable";
    QTest::newRow("differs") << "differs"
                             << "differs";
    QTest::newRow("seed") << "seed"
                          << "seed";
    QTest::newRow("rules") << "rules"
                           << "rules";
    QTest::newRow("god mode") << "god"
                              << "god-mode";
    QTest::newRow("closed") << "closed"
                            << "closed";
    QTest::newRow("result") << "result"
                            << "result";
    QTest::newRow("clock") << "clock"
                           << "clock";
    QTest::newRow("unverifiable") << "unverifiable"
                                  << "unverifiable";
}

// The reasons as the rules write them, each with its short name on /metrics.
void FrontTest::everyRefusalHasItsName() {
    QFETCH(QString, change);
    QFETCH(QString, name);
    // A run of 30 s between a start at 1000 ms and an end at 31000 ms, with seed, seconds and
    // objects the same in facts and verdict.
    RunFacts facts;
    facts.hasTicket = true;
    facts.ticketSeed = 7;
    facts.startedMs = 1000;
    facts.endedMs = 1000 + 30000;
    facts.seconds = 30;
    facts.objects = 10;
    Verdict verdict;
    verdict.kind = Verdict::Verified;
    verdict.parsed = true;
    verdict.seed = 7;
    verdict.rules = "morvane-2";
    verdict.lost = true;
    verdict.seconds = 30;
    verdict.objects = 10;
    verdict.gameMs = 30500;
    int attempts = 1;
    // As it stands the run is good: each row spoils one thing.
    QCOMPARE(DecideRun(facts, verdict, attempts).state, std::string(run_state::board));
    if (change == "unusable") verdict.kind = Verdict::Unusable;
    if (change == "differs") verdict.kind = Verdict::Differs;
    if (change == "seed") verdict.seed = 8;
    if (change == "rules") verdict.rules = "other-1";
    if (change == "god") verdict.godModeEver = true;
    if (change == "closed") verdict.lost = false;
    if (change == "result") verdict.seconds = 31;
    // Only 5 s pass between start and end, too few for a game of 30 s.
    if (change == "clock") facts.endedMs = 1000 + 5000;
    // The one row that changes two values: the attempts are also raised from 1 to
    // verificationAttempts.
    if (change == "unverifiable") {
        verdict.kind = Verdict::CouldNotVerify;
        attempts = verificationAttempts;
    }
    const RunDecision decision = DecideRun(facts, verdict, attempts);
    QVERIFY2(decision.state != run_state::board, decision.reason.c_str());
    // ReasonName gets the reason just as DecideRun wrote it, so rewording one without the other
    // fails here.
    QCOMPARE(QString::fromStdString(ReasonName(decision.reason)), name);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below
// it.
QTEST_GUILESS_MAIN(FrontTest)
#include "tst_server_front.moc"
