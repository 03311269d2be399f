/*
 * Drives the moderators' calls straight on the database the API harness answers from, then asks
 * the API what players would see. Each test builds its own harness, and a Moderation on the same
 * database and clock, so what one changes the other shows at once. Runs get onto the boards
 * through BoardRun, which plays both the player's submission and the verifier's verdict.
 */
#include "ServerTestSupport.h"
#include "admin/Moderation.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QTest>

// What moderators do: a run taken off the boards for good, a player barred with the name held,
// a name freed for someone else.
class AdminTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void removeRun();
    void barAndFreeName();
    void unknownNames_data();
    void unknownNames();

  private:
    // Started once in initTestCase and shared by the harnesses. The tests count on a harness
    // beginning without players: unknownNames registers Ada anew for each row.
    TestBackend backend_;
};

namespace {

// A run on the boards for `player`, as a verifier would leave it; its replay is `replay`.
std::string BoardRun(ApiHarness &server, const TestPlayer &player, int seconds,
                     const std::string &replay) {
    Store store(*server.database, server.clock.clock());
    Store::Submission submission;
    submission.player = player.Key();
    submission.seconds = seconds;
    // Ties the objects to the seconds: 90 s gives 5 + 18 = 23, the number removeRun has to name
    // when it sends the same run again.
    submission.objects = 5 + seconds / 5;
    submission.replaySha256 = crypto::Sha256Hex(replay);
    submission.replay = QByteArray::fromStdString(replay);
    const std::string id = store.Submit(submission).first.id;
    // Claim hands out a queued run, not one of our choosing, so the queue must be empty before the
    // call. Finishing the run here leaves it empty for the next call.
    const auto job = store.Claim(60000);
    // QVERIFY cannot serve here, as it returns without a value; a run that misses the board
    // therefore ends the whole program.
    if (!job || job->runId != id || !store.Finish(*job, {run_state::board, "", false}, 0))
        qFatal("the run did not reach the board");
    return id;
}

QStringList BoardNames(ApiHarness &server) {
    QStringList names;
    for (const auto &entry : JsonOf(server.Get("/v1/boards/all")).value("entries").toArray())
        names << entry.toObject().value("name").toString();
    return names;
}

} // namespace

void AdminTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    qInfo("backend: %s", qPrintable(backend_.Name()));
}

void AdminTest::removeRun() {
    ApiHarness server(backend_);
    Moderation moderation(*server.database, server.clock.clock());
    TestPlayer ada, bob;
    QVERIFY(server.Register(ada, "Ada") && server.Register(bob, "Bob"));
    // Ada's 90 s beats Bob's 30 s and her other 20 s does not, so losing this run must swap the
    // two names.
    const std::string cheat = BoardRun(server, ada, 90, "too good");
    BoardRun(server, ada, 20, "fair");
    BoardRun(server, bob, 30, "bob's");
    QCOMPARE(BoardNames(server), QStringList({"Ada", "Bob"}));

    QVERIFY(moderation.RemoveRun(cheat));
    // Ada's other run takes its place.
    QCOMPARE(BoardNames(server), QStringList({"Bob", "Ada"}));
    // The name is looked up without regard to case, while the key that comes back is Ada's own.
    const Moderation::Player listed = moderation.RunsOf("ADA");
    QVERIFY(listed.found);
    QCOMPARE(listed.key, ada.Key());
    // A removed run stays on the moderators' list, marked as refused with its reason, so two runs
    // are still there.
    QCOMPARE(listed.runs.size(), std::size_t(2));
    const auto removed = std::find_if(listed.runs.begin(), listed.runs.end(),
                                      [&](const auto &run) { return run.id == cheat; });
    QVERIFY(removed != listed.runs.end());
    QCOMPARE(removed->state, std::string(run_state::refused));
    QCOMPARE(removed->reason, std::string(Moderation::removedReason));

    // The same replay sent again is the same refused run, not a new one on the boards.
    const std::string replay = "too good";
    const ApiResponse again = server.Call(
        ada, "POST", "/v1/runs?seconds=90&objects=23&sha256=" + crypto::Sha256Hex(replay), replay);
    QCOMPARE(again.status, 200);
    QCOMPARE(JsonOf(again).value("run").toString().toStdString(), cheat);
    QCOMPARE(JsonOf(again).value("state").toString(), QString(run_state::refused));
    // The replay can no longer be fetched, though the run itself is still known.
    QCOMPARE(server.Get("/v1/replays/" + cheat).status, 404);

    // A well-formed id that belongs to no run gives false.
    QVERIFY(!moderation.RemoveRun("0123456789abcdef0123456789abcdef"));
}

void AdminTest::barAndFreeName() {
    ApiHarness server(backend_);
    Moderation moderation(*server.database, server.clock.clock());
    TestPlayer troll, other, later;
    QVERIFY(server.Register(troll, "Troll") && server.Register(other, "Other"));
    BoardRun(server, troll, 50, "troll's");
    BoardRun(server, other, 10, "other's");

    // A live player's name cannot be freed; the player has to be barred or deleted first.
    QCOMPARE(moderation.FreeName("Troll"), Moderation::Free::Live);
    QVERIFY(moderation.Bar("troll"));
    QVERIFY(!moderation.Bar("troll")); // once
    QCOMPARE(BoardNames(server), QStringList({"Other"}));
    QCOMPARE(ErrorCode(server.Call(troll, "POST", "/v1/tickets")), QString("unknown-key"));
    QVERIFY(moderation.RunsOf("Troll").barred);

    // Held longer than a deleted account's name would be.
    server.clock.Advance(Store::nameQuarantineMs + 24LL * 3600 * 1000);
    QVERIFY(!server.Register(later, "Troll"));
    QCOMPARE(moderation.FreeName("TROLL"), Moderation::Free::Freed);
    QVERIFY(server.Register(later, "Troll"));
    // The name is in use again, now by `later`, so it counts as live and not as freed twice.
    QCOMPARE(moderation.FreeName("Troll"), Moderation::Free::Live);

    // A player's own deletion keeps the name 30 days; a moderator may free it sooner.
    TestPlayer after;
    QCOMPARE(server.Call(other, "DELETE", "/v1/players/me").status, 200);
    QVERIFY(!server.Register(after, "Other"));
    QCOMPARE(moderation.FreeName("Other"), Moderation::Free::Freed);
    QVERIFY(server.Register(after, "Other"));
}

void AdminTest::unknownNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("nobody's") << "Nobody";
    QTest::newRow("no name at all") << "<script>";
    QTest::newRow("empty") << "";
}

void AdminTest::unknownNames() {
    QFETCH(QString, name);
    ApiHarness server(backend_);
    Moderation moderation(*server.database, server.clock.clock());
    TestPlayer ada;
    QVERIFY(server.Register(ada, "Ada"));
    QVERIFY(!moderation.RunsOf(name).found);
    QVERIFY(!moderation.Bar(name));
    QCOMPARE(moderation.FreeName(name), Moderation::Free::Unknown);
    // Shows that the lookups above failed because of the name and not because nobody can be found.
    QVERIFY(moderation.RunsOf("Ada").found);
}

QTEST_GUILESS_MAIN(AdminTest)
#include "tst_server_admin.moc"
