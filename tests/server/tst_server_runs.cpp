/*
 * Checks how a run gets its state, first by calling DecideRun on made-up facts, then by sending
 * recorded games through the HTTP API to a real verifier process. The recordings are made once,
 * before the tests, and are shared by them. A test over the API takes a ticket, gives it the
 * recording's seed, starts it, moves the harness's clock by hand and then sends the run. Where a
 * verdict is needed, verifier threads work in the background and Settled polls until the run
 * leaves the queue.
 */
#include "RecordedGame.h"
#include "Replay.h"
#include "ServerTestSupport.h"
#include "TestSupport.h"
#include "VerifierCases.h"
#include "runs/RunRules.h"
#include "runs/VerifierThreads.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTest>
#include <QThread>

// Which runs reach the boards: the rules on their own (exact edges of the clock), then real
// games through the API, the queue and a real sandboxed verifier.
class RunsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void rules_data();
    void rules();
    void realGames_data();
    void realGames();
    void sameReplayTwice();
    void replayInTheNextRequest();
    void ticketStarts();

  private:
    TestBackend backend_;
    // Filled by initTestCase and not changed afterwards; a test that needs an altered replay works
    // on a copy. The outcomes supply the seconds and objects that are claimed when a recording is
    // sent.
    QByteArray touch_, god_, closed_;
    RecordedGameOutcome touchOutcome_, godOutcome_, closedOutcome_;
};

// Lets a Verdict be stored in a QTest data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Verdict)

namespace {

using End = RecordedGameOptions::End;

// The baseline for the rules table: a ticketed run of 30 s that started at 1,000,000 ms and ended
// at 1,030,500 ms. Seed, seconds and objects must agree with Verified(), or the rows meant to
// reach the board would be refused for another reason than the one under test.
RunFacts Facts() {
    RunFacts facts;
    facts.hasTicket = true;
    facts.ticketSeed = 77;
    facts.startedMs = 1'000'000;
    facts.seconds = 30;
    facts.objects = 9;
    facts.endedMs = 1'000'000 + 30'500;
    return facts;
}

// The verdict that matches Facts(). Its 30,500 ms are the exact length behind the 30 whole
// seconds, and the clock rows below compute their edges from that length.
Verdict Verified() {
    Verdict verdict;
    verdict.kind = Verdict::Verified;
    verdict.parsed = true;
    verdict.seed = 77;
    verdict.rules = "morvane-1";
    verdict.lost = true;
    verdict.seconds = 30;
    verdict.objects = 9;
    verdict.gameMs = 30'500;
    return verdict;
}

// What the API says of a run, once it is no longer waiting.
QJsonObject Settled(ApiHarness &server, const TestPlayer &player, const std::string &runId) {
    // Counts real time, not the harness's clock, because the verifier runs as a real process.
    QDeadlineTimer deadline(60000);
    QJsonObject run;
    do {
        run = JsonOf(server.Call(player, "GET", "/v1/runs/" + runId));
        // Any state but queued ends the wait, so a run that still awaits its replay is returned at
        // once.
        if (run.value("state").toString() != run_state::queued) return run;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    qWarning("run %s is still queued (%s)", runId.c_str(),
             qPrintable(run.value("reason").toString()));
    // After a timeout the last answer is returned, still queued, and the caller's comparison of
    // states fails with the warning above as a hint.
    return run;
}

// The values go into the query as they are, without percent-encoding, so pass plain hex hashes and
// ticket ids as the API gave them. An empty ticket leaves the parameter out altogether, which is
// how a run without a ticket is sent.
std::string RunTarget(int seconds, int objects, const std::string &sha, const std::string &ticket) {
    std::string target = "/v1/runs?seconds=" + std::to_string(seconds) +
                         "&objects=" + std::to_string(objects) + "&sha256=" + sha;
    if (!ticket.empty()) target += "&ticket=" + ticket;
    return target;
}

// The server picks a ticket's seed itself, while a recording has a fixed one. Writing the
// recording's seed into the row makes the two match, so call this before the run is sent. The cast
// is needed because SQL integers are signed: a seed of 2^63 or more is stored as the negative
// number with the same bits.
void SetSeed(Database &database, const std::string &ticket, std::uint64_t seed) {
    database.Transaction([&](QSqlDatabase &db) {
        Execute(db, "UPDATE tickets SET seed = ? WHERE id = ?",
                {static_cast<qint64>(seed), QString::fromStdString(ticket)});
    });
}

// Works on the harness's database and clock, so the result must be destroyed before the harness.
// Callers get this by declaring it after the server, since locals are destroyed in reverse order.
std::unique_ptr<VerifierThreads> RealVerifier(ApiHarness &server) {
    VerifierThreads::Options options;
    options.threads = 1;
    options.pollInterval = std::chrono::milliseconds(20);
    return std::make_unique<VerifierThreads>(
        *server.database, server.clock.clock(),
        [] {
            // The factory hands the thread a verifier that runs the separate worker program, where
            // the queue tests use a scripted one.
            VerifierProcess::Options worker;
            worker.program = MORVANE_VERIFIER;
            return std::make_unique<WorkerVerifier>(worker);
        },
        options);
}

} // namespace

void RunsTest::initTestCase() {
    QuietPlatformNotices();
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    qInfo("backend: %s", qPrintable(backend_.Name()));
    // Lost within its 20 s, with god mode untouched: the game that can reach the board.
    RecordedGameOptions touch;
    touch.seed = 14;
    touch.path = {{20, 20}};
    touch.endAtMs = 20'000;
    touch_ = RecordGame(touch, &touchOutcome_);
    // The same game apart from one second of god mode, from 500 to 1500 ms. It is off again before
    // the end, so the refusal must come from its ever having been on.
    RecordedGameOptions god = touch;
    god.godModeOnAtMs = 500;
    god.godModeOffAtMs = 1500;
    god_ = RecordGame(god, &godOutcome_);
    // Closed by the player after 3 s instead of lost. Its path has several points, which gives the
    // "move" change in realGames a pointer move to alter.
    RecordedGameOptions closed;
    closed.seed = 2;
    closed.path = {{50, 60}, {40, 50}, {30, 30}, {20, 20}};
    closed.stepMs = 300;
    closed.end = End::Close;
    closed.endAtMs = 3000;
    closed_ = RecordGame(closed, &closedOutcome_);
    // The boards need a lost game, and the "fast" change needs one of 3 s or more. Half of 3000 ms
    // is 1500 ms, still below the earliest end allowed, 2000 ms; with 2 s, half would be 1000 ms,
    // which is exactly the limit and would pass.
    QVERIFY(touchOutcome_.lost && touchOutcome_.seconds > 2);
    QVERIFY(!closedOutcome_.lost);
}

// Most rows change one thing in the baseline. Before reusing v or f, look whether it was reset:
// some rows build on the one above on purpose.
void RunsTest::rules_data() {
    QTest::addColumn<RunFacts>("facts");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");

    const RunFacts facts = Facts();
    const Verdict verified = Verified();
    QTest::newRow("as played") << facts << verified << 1 << "board"
                               << "";
    Verdict v = verified;
    v.godModeEver = true;
    QTest::newRow("god mode") << facts << v << 1 << "refused"
                              << "god mode";
    v = verified;
    v.lost = false;
    QTest::newRow("closed") << facts << v << 1 << "refused"
                            << "closed, not lost";
    v = verified;
    v.kind = Verdict::Differs;
    v.reason = "the state of the game differs at second 4";
    QTest::newRow("re-simulation differs") << facts << v << 1 << "refused"
                                           << "differs at second 4";
    // v is not reset here, so it is still the Differs verdict of the row above, now also closed
    // and with god mode. The expected reason names neither of these: a replay that does not
    // re-simulate is refused for that first.
    v.lost = false;
    v.godModeEver = true;
    QTest::newRow("differs, whatever it claims") << facts << v << 1 << "refused"
                                                 << "another game";
    v = verified;
    v.kind = Verdict::Unusable;
    v.reason = "its checksum does not match";
    QTest::newRow("unreadable") << facts << v << 1 << "refused"
                                << "checksum does not match";
    v = verified;
    v.seed = 78;
    QTest::newRow("another seed") << facts << v << 1 << "refused"
                                  << "another seed";
    v = verified;
    // Both morvane-1 and morvane-2 can reach the board; morvane-0 in the next row cannot.
    v.rules = "morvane-2";
    QTest::newRow("the rules after god mode switched off outside") << facts << v << 1 << "board"
                                                                   << "";
    v = verified;
    v.rules = "morvane-0";
    QTest::newRow("other rules") << facts << v << 1 << "refused"
                                 << "other rules";
    v = verified;
    v.objects = 10;
    QTest::newRow("other objects than claimed") << facts << v << 1 << "refused"
                                                << "not the result sent";
    v = verified;
    // The two rows share this verdict and differ in the attempts alone: after the first failure
    // the run goes back to the queue, after the third it is given up as unverifiable.
    v.kind = Verdict::CouldNotVerify;
    v.reason = "the worker crashed";
    QTest::newRow("verifier failed, tried again") << facts << v << 1 << "queued"
                                                  << "worker crashed";
    QTest::newRow("verifier failed thrice") << facts << v << 3 << "unverifiable"
                                            << "worker crashed";

    RunFacts f = facts;
    // There is no start time either, yet the state is offline and not no-start: whether there is a
    // ticket is looked at before the start is.
    f.hasTicket = false;
    f.startedMs.reset();
    QTest::newRow("without a ticket") << f << verified << 1 << "offline"
                                      << "without a ticket";
    f = facts;
    f.startedMs.reset();
    QTest::newRow("no start") << f << verified << 1 << "no-start"
                              << "start never reached";
    // The end may come a second before start + length, and a third and a minute after it.
    f = facts;
    // 1,000,000 + 30,500 - 1000 = 1,029,500 ms is the earliest end accepted. The next row takes
    // one more millisecond off this value, so the two must stay in this order.
    f.endedMs = *f.startedMs + 30'500 - 1000;
    QTest::newRow("fastest") << f << verified << 1 << "board"
                             << "";
    f.endedMs -= 1;
    QTest::newRow("too fast") << f << verified << 1 << "clock"
                              << "does not fit";
    // 30,500 * 135 / 100 = 41,175, and with the extra minute the latest end accepted is 101,175 ms
    // after the start. Multiplying before dividing keeps the integer arithmetic exact; 135 / 100
    // on its own would be 1. One millisecond more is refused in the next row.
    f.endedMs = *f.startedMs + 30'500 * 135 / 100 + 60'000;
    QTest::newRow("slowest") << f << verified << 1 << "board"
                             << "";
    f.endedMs += 1;
    QTest::newRow("too slow") << f << verified << 1 << "clock"
                              << "does not fit";
    // An unusable replay is refused whatever else it says.
    f = facts;
    // With a readable replay the missing start would give no-start, so this row fixes which of the
    // two checks wins.
    f.startedMs.reset();
    v = verified;
    v.kind = Verdict::Unusable;
    v.reason = "not a replay of this game";
    QTest::newRow("unreadable, no start") << f << v << 1 << "refused"
                                          << "not a replay";
}

void RunsTest::rules() {
    QFETCH(RunFacts, facts);
    QFETCH(Verdict, verdict);
    QFETCH(int, attempts);
    QFETCH(QString, state);
    QFETCH(QString, reason);
    const RunDecision decision = DecideRun(facts, verdict, attempts);
    QCOMPARE(QString::fromStdString(decision.state), state);
    // The retry flag must agree with the state both ways: set for a queued run, clear for a
    // decided one.
    QCOMPARE(decision.retry, state == "queued");
    QVERIFY2(QString::fromStdString(decision.reason).contains(reason), decision.reason.c_str());
    // Looking for a fragment cannot show that no reason was given, so that is checked here for
    // runs on the board.
    if (state == "board") QVERIFY(decision.reason.empty());
}

// "game" picks a recording and "change" names the one thing realGames does differently with it.
// Both are matched as plain strings, and an unknown one is silently ignored: a misspelt change
// plays the game unaltered, a misspelt game uses the touch recording. Keep the names the same in
// both functions.
void RunsTest::realGames_data() {
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");

    QTest::newRow("as played") << "touch"
                               << ""
                               << "board"
                               << "";
    QTest::newRow("god mode") << "god"
                              << ""
                              << "refused"
                              << "god mode";
    QTest::newRow("closed") << "closed"
                            << ""
                            << "refused"
                            << "closed, not lost";
    // With the checksum mended, the file gets past that check, and the refusal has to come from
    // the result itself.
    QTest::newRow("seconds edited, checksum mended") << "touch"
                                                     << "seconds"
                                                     << "refused"
                                                     << "its result is impossible";
    // The closed game would be refused anyway, but the expected reason is the differing state,
    // which must be found before the way the game ended is considered.
    QTest::newRow("one pointer move changed") << "closed"
                                              << "move"
                                              << "refused"
                                              << "state of the game differs";
    QTest::newRow("another seed") << "touch"
                                  << "seed"
                                  << "refused"
                                  << "another seed";
    QTest::newRow("other rules") << "touch"
                                 << "rules"
                                 << "refused"
                                 << "rules \"morvane-0\"";
    QTest::newRow("a ticket of another player") << "touch"
                                                << "stranger's ticket"
                                                << "refused"
                                                << "issued to another player";
    QTest::newRow("a used ticket") << "touch"
                                   << "used ticket"
                                   << "refused"
                                   << "used already";
    QTest::newRow("an old ticket") << "touch"
                                   << "old ticket"
                                   << "refused"
                                   << "older than 24 hours";
    QTest::newRow("too fast") << "touch"
                              << "fast"
                              << "clock"
                              << "does not fit";
    QTest::newRow("too slow") << "touch"
                              << "slow"
                              << "clock"
                              << "does not fit";
    QTest::newRow("no start") << "touch"
                              << "no start"
                              << "no-start"
                              << "start never reached";
    QTest::newRow("no ticket") << "touch"
                               << "no ticket"
                               << "offline"
                               << "without a ticket";
}

// A player takes a ticket, starts, plays a real game and sends it as the game would.
void RunsTest::realGames() {
    QFETCH(QString, game);
    QFETCH(QString, change);
    QFETCH(QString, state);
    QFETCH(QString, reason);
    // A copy, so the edits below do not reach the recording that later rows use.
    QByteArray file = game == "god" ? god_ : game == "closed" ? closed_ : touch_;
    const RecordedGameOutcome outcome = game == "god"      ? godOutcome_
                                        : game == "closed" ? closedOutcome_
                                                           : touchOutcome_;
    // Parsed before any change is applied, so the seed used further down is the one the game was
    // really played with.
    const TReplay replay = ReplayIn(file);
    if (change == "seconds") file = SecondsEditedInPlace(file);
    if (change == "move")
        file =
            FormatReplay(Rebuilt(replay, [](QList<TReplayEvent> &events, QList<TPointerChange> &) {
                // Searches from the end and alters the last pointer move alone; the return leaves
                // the lambda before earlier moves are touched. FormatReplay then writes a
                // well-formed file again, so that only playing the game through can show the edit.
                for (qsizetype i = events.size() - 1; i >= 0; --i)
                    if (events[i].kind == TReplayEvent::Move) {
                        events[i].A += 30;
                        return;
                    }
            }));
    if (change == "rules") {
        TReplay other = replay;
        other.Rules = "morvane-0";
        file = FormatReplay(other);
    }

    ApiHarness server(backend_);
    const auto verifier = RealVerifier(server);
    TestPlayer player, stranger;
    QVERIFY(server.Register(player, "Player") && server.Register(stranger, "Stranger"));
    // The stranger's ticket is a valid one, but the player is the one who tries to start and use
    // it below.
    auto [ticket, seed] = server.Ticket(change == "stranger's ticket" ? stranger : player);
    // Flipping the lowest bit always gives a different seed, for example 15 for 14.
    SetSeed(*server.database, ticket, change == "seed" ? replay.Seed ^ 1 : replay.Seed);
    if (change == "used ticket") {
        const std::string other = crypto::Sha256Hex("another game");
        // Spends the ticket on another run, sent without a replay. That run also stays in the
        // player's history, beside the one under test.
        QCOMPARE(server.Call(player, "POST", RunTarget(1, 1, other, ticket)).status, 200);
    }
    // One millisecond past the lifetime, before the start is tried.
    if (change == "old ticket") server.clock.Advance(ticketLifetimeMs + 1);
    // A start that is refused does not end the row. The run is sent all the same, and must be
    // stored and then refused with its own reason.
    if (change != "no start" && change != "no ticket")
        QCOMPARE(server.Call(player, "POST", "/v1/tickets/" + ticket + "/start").status,
                 change == "stranger's ticket" ? 404
                 : change == "used ticket"     ? 409
                 : change == "old ticket"      ? 409
                                               : 200);
    // Whole seconds, so the real game may be up to 999 ms longer; the 1500 ms added in the normal
    // case cover that.
    const std::int64_t gameMs = outcome.seconds * 1000LL;
    // For a game of exactly 10,000 ms the end may come from 9000 to 73,500 ms after the start. The
    // normal case gives 11,500, "fast" gives 5000 and "slow" gives 140,000.
    server.clock.Advance(change == "fast"   ? gameMs / 2
                         : change == "slow" ? gameMs * 2 + 120'000
                                            : gameMs + 1500);
    // The hash is taken from the file as altered, so the upload itself is accepted and the
    // alteration is left for the verifier to find.
    const std::string body = file.toStdString();
    const ApiResponse sent =
        server.Call(player, "POST",
                    RunTarget(outcome.seconds, outcome.objects, crypto::Sha256Hex(body),
                              change == "no ticket" ? "" : ticket),
                    body);
    // Sending succeeds even for a run that will be refused; the decision shows up later, in the
    // run's state.
    QCOMPARE(sent.status, 200);
    const std::string runId = JsonOf(sent).value("run").toString().toStdString();
    const QJsonObject run = Settled(server, player, runId);
    QCOMPARE(run.value("state").toString(), state);
    QVERIFY2(run.value("reason").toString().contains(reason),
             qPrintable(run.value("reason").toString()));
    QCOMPARE(run.value("on_board").toBool(), state == "board");
    const QJsonArray board = JsonOf(server.Get("/v1/boards/all")).value("entries").toArray();
    QCOMPARE(board.size(), state == "board" ? 1 : 0);
    if (state == "board") {
        QCOMPARE(board[0].toObject().value("seconds").toInt(), outcome.seconds);
        QCOMPARE(board[0].toObject().value("objects").toInt(), outcome.objects);
        // The board's link must lead to the very bytes that were sent.
        QCOMPARE(server.Get(board[0].toObject().value("replay").toString().toStdString()).body,
                 body);
    }
    // The player's history keeps every run, whatever became of it.
    const QJsonArray history =
        JsonOf(server.Call(player, "GET", "/v1/players/me/runs")).value("runs").toArray();
    // Searches the whole history, because in the "used ticket" row it holds a second run.
    QVERIFY(std::any_of(history.begin(), history.end(), [&](const QJsonValue &entry) {
        return entry.toObject().value("run").toString().toStdString() == runId;
    }));
}

// The same replay sent again gets the same answer, and makes no second entry.
void RunsTest::sameReplayTwice() {
    ApiHarness server(backend_);
    const auto verifier = RealVerifier(server);
    TestPlayer player;
    QVERIFY(server.Register(player, "Twice"));
    const TReplay replay = ReplayIn(touch_);
    const auto [ticket, seed] = server.Ticket(player);
    // Must come before the run is sent, or the verifier would find another seed than the ticket's
    // and refuse it.
    SetSeed(*server.database, ticket, replay.Seed);
    QCOMPARE(server.Call(player, "POST", "/v1/tickets/" + ticket + "/start").status, 200);
    server.clock.Advance(touchOutcome_.seconds * 1000LL + 1500);
    const std::string body = touch_.toStdString();
    const std::string target =
        RunTarget(touchOutcome_.seconds, touchOutcome_.objects, crypto::Sha256Hex(body), ticket);
    const ApiResponse first = server.Call(player, "POST", target, body);
    const std::string runId = JsonOf(first).value("run").toString().toStdString();
    const QJsonObject settled = Settled(server, player, runId);
    QCOMPARE(settled.value("state").toString(), QString("board"));
    const ApiResponse again = server.Call(player, "POST", target, body);
    QCOMPARE(again.status, 200);
    // The whole answer is compared, not just the run id, so the state and the reason must be
    // unchanged as well.
    QCOMPARE(JsonOf(again), settled);
    // Also without the ticket, or with another one: it is the same game.
    const auto [other, otherSeed] = server.Ticket(player);
    // The second ticket was never started. Judged as a new run this would end as no-start, so an
    // equal answer shows that the first run was found again.
    const ApiResponse third = server.Call(
        player, "POST",
        RunTarget(touchOutcome_.seconds, touchOutcome_.objects, crypto::Sha256Hex(body), other),
        body);
    QCOMPARE(JsonOf(third), settled);
    // The history must not grow either: three requests, one run.
    QCOMPARE(
        JsonOf(server.Call(player, "GET", "/v1/players/me/runs")).value("runs").toArray().size(),
        1);
    QCOMPARE(JsonOf(server.Get("/v1/boards/all")).value("entries").toArray().size(), 1);
}

// Follows a run whose result is sent first and whose replay comes in a later PUT. The hash given
// with the result ties the two together.
void RunsTest::replayInTheNextRequest() {
    ApiHarness server(backend_);
    const auto verifier = RealVerifier(server);
    TestPlayer player, stranger;
    QVERIFY(server.Register(player, "Later") && server.Register(stranger, "Nosy"));
    const TReplay replay = ReplayIn(touch_);
    const auto [ticket, seed] = server.Ticket(player);
    SetSeed(*server.database, ticket, replay.Seed);
    QCOMPARE(server.Call(player, "POST", "/v1/tickets/" + ticket + "/start").status, 200);
    server.clock.Advance(touchOutcome_.seconds * 1000LL + 1500);
    const std::string body = touch_.toStdString(), sha = crypto::Sha256Hex(body);
    const ApiResponse end = server.Call(
        player, "POST", RunTarget(touchOutcome_.seconds, touchOutcome_.objects, sha, ticket));
    // Without a body the run is stored but not queued; it waits until the replay named by its hash
    // arrives.
    QCOMPARE(JsonOf(end).value("state").toString(), QString("awaiting-replay"));
    QCOMPARE(JsonOf(end).value("replay_received").toBool(), false);
    const std::string runId = JsonOf(end).value("run").toString().toStdString();
    // Its own replay only, sent by its own player.
    const ApiResponse wrong =
        server.Call(player, "PUT", "/v1/runs/" + runId + "/replay", body + "x");
    // One byte too many changes the hash. The refusal must leave the run waiting, since the right
    // replay is accepted for it further down.
    QCOMPARE(wrong.status, 400);
    QCOMPARE(ErrorCode(wrong), QString("replay-mismatch"));
    // Another player gets 404 for both writing and reading, the same answer as for a run that does
    // not exist.
    QCOMPARE(server.Call(stranger, "PUT", "/v1/runs/" + runId + "/replay", body).status, 404);
    QCOMPARE(server.Call(stranger, "GET", "/v1/runs/" + runId).status, 404);
    // The replay's own time does not matter: the end's arrival is what the clock checks.
    server.clock.Advance(3600 * 1000);
    // If the clock check used the time of this upload, an hour would be far too late: a game of 10
    // s has to end within about 74 s of its start.
    QCOMPARE(server.Call(player, "PUT", "/v1/runs/" + runId + "/replay", body).status, 200);
    QCOMPARE(Settled(server, player, runId).value("state").toString(), QString("board"));
    // Sending it again changes nothing.
    QCOMPARE(JsonOf(server.Call(player, "PUT", "/v1/runs/" + runId + "/replay", body))
                 .value("state")
                 .toString(),
             QString("board"));
    // A replay in the same request must be the one its hash names.
    const ApiResponse mismatch =
        server.Call(player, "POST", RunTarget(1, 1, crypto::Sha256Hex("other"), ""), body);
    QCOMPARE(ErrorCode(mismatch), QString("replay-mismatch"));
    // The hash is missing from this query. The next request has a valid one, so there the negative
    // seconds are what is refused.
    QCOMPARE(ErrorCode(server.Call(player, "POST", "/v1/runs?seconds=1&objects=1")),
             QString("bad-query"));
    QCOMPARE(ErrorCode(server.Call(player, "POST", RunTarget(-1, 1, sha, ""))),
             QString("bad-query"));
}

// Needs no verifier, because no run is sent; it is all about who may start a ticket, how often and
// until when.
void RunsTest::ticketStarts() {
    ApiHarness server(backend_);
    TestPlayer player, stranger;
    QVERIFY(server.Register(player, "Starter") && server.Register(stranger, "Other"));
    const auto [ticket, seed] = server.Ticket(player);
    const auto [second, secondSeed] = server.Ticket(player);
    // Both tickets were issued at the same moment of the test clock, so neither the id nor the
    // seed may depend on the time alone.
    QVERIFY(ticket != second && seed != secondSeed);
    QCOMPARE(server.Call(stranger, "POST", "/v1/tickets/" + ticket + "/start").status, 404);
    QCOMPARE(server.Call(player, "POST", "/v1/tickets/" + ticket + "/start").status, 200);
    // The first start counts; a later one does not move it.
    server.clock.Advance(10'000);
    // A repeated start is answered like the first, so a client that missed the answer can simply
    // ask again.
    QCOMPARE(server.Call(player, "POST", "/v1/tickets/" + ticket + "/start").status, 200);
    QCOMPARE(server.Call(player, "POST", "/v1/tickets/nonsense/start").status, 404);
    QCOMPARE(server.Call(player, "GET", "/v1/tickets/" + ticket + "/start").status, 405);
    // Together with the 10 s above, the second ticket is now 10,000 ms past its lifetime. It was
    // never started, so this is a first start that comes too late, not a repeated one.
    server.clock.Advance(ticketLifetimeMs);
    QCOMPARE(ErrorCode(server.Call(player, "POST", "/v1/tickets/" + second + "/start")),
             QString("ticket-expired"));
}

// Unlike QTEST_GUILESS_MAIN, this creates a GUI application object when the test is built with
// Qt's GUI modules.
QTEST_MAIN(RunsTest)
#include "tst_server_runs.moc"
