#include "ServerTestSupport.h"
#include "runs/VerifierThreads.h"
#include "store/Store.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <condition_variable>
#include <map>
#include <mutex>

// The queue's mechanics: verifier threads take runs under leases; every run is decided once,
// a long one holds up no other (it has a lane of its own, and is still taken in time), a lease that
// runs out is taken again, a verifier that cannot tell is asked again and then given up on. The
// verifier here is a stand-in that answers from the replay's bytes, since what is asked is how runs
// move, not how they are judged.
class QueueTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void everyRunOnce();
    void twoServersShareTheQueue();
    void longRunHoldsUpNoOther();
    void longRunsInTheirOwnLane_data();
    void longRunsInTheirOwnLane();
    void shortFirstLongInTime_data();
    void shortFirstLongInTime();
    void leaseRunsOut();
    void verifierThatCannotTell();
    void racesForOneRow();

  private:
    TestBackend backend_;
};

namespace {

// Replays "block…" wait for Release(); "fail…" cannot be verified; others verify.
class Script {
  public:
    Verdict Answer(const std::string &replay, int seconds) {
        {
            std::unique_lock lock(mutex_);
            ++calls_[replay];
            if (replay.rfind("block", 0) == 0)
                released_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; });
        }
        Verdict verdict;
        if (replay.rfind("fail", 0) == 0) {
            verdict.reason = "the worker crashed";
            return verdict;
        }
        verdict.kind = Verdict::Verified;
        verdict.rules = "morvane-1";
        verdict.lost = true;
        verdict.seconds = seconds;
        verdict.objects = 3;
        return verdict;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }
    std::map<std::string, int> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    std::map<std::string, int> calls_;
};

class ScriptedVerifier : public RunVerifier {
  public:
    explicit ScriptedVerifier(Script &script) : script_(script) {}
    Verdict Verify(const std::string &replay, int seconds) override {
        return script_.Answer(replay, seconds);
    }

  private:
    Script &script_;
};

std::unique_ptr<VerifierThreads>
Threads(Database &database, const TestClock &clock, Script &script, int count,
        std::chrono::milliseconds lease = std::chrono::minutes(1)) {
    VerifierThreads::Options options;
    options.threads = count;
    options.lease = lease;
    options.pollInterval = std::chrono::milliseconds(10);
    options.retryDelay = std::chrono::seconds(30);
    return std::make_unique<VerifierThreads>(
        database, clock.clock(), [&script] { return std::make_unique<ScriptedVerifier>(script); },
        options);
}

// An offline run of `player` with this replay, queued.
std::string Queue(Store &store, const std::string &player, const std::string &replay,
                  int seconds = 7) {
    Store::Submission submission;
    submission.player = player;
    submission.seconds = seconds;
    submission.objects = 3;
    submission.replaySha256 = crypto::Sha256Hex(replay);
    submission.replay = QByteArray::fromStdString(replay);
    return store.Submit(submission).first.id;
}

std::string StateOf(Store &store, const std::string &player, const std::string &run) {
    const auto view = store.Run(run, player);
    return view ? view->state : "missing";
}

// Waits until `done`, or fails after 30 s.
template <class Done> bool Within30s(Done done) {
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

void QueueTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    qInfo("backend: %s", qPrintable(backend_.Name()));
}

void QueueTest::everyRunOnce() {
    auto database = backend_.FreshDatabase();
    TestClock clock;
    Store store(*database, clock.clock());
    Script script;
    TestPlayer player;
    std::vector<std::string> runs;
    for (int i = 0; i < 40; ++i)
        runs.push_back(Queue(store, player.Key(), "game " + std::to_string(i)));
    const auto threads = Threads(*database, clock, script, 4);
    QVERIFY(Within30s([&] { return threads->Decided() == 40; }));
    for (const std::string &run : runs)
        QCOMPARE(StateOf(store, player.Key(), run), std::string("offline"));
    const auto calls = script.Calls();
    QCOMPARE(calls.size(), std::size_t(40));
    for (const auto &[replay, count] : calls)
        QCOMPARE(count, 1);
    QCOMPARE(store.QueuedCount(), 0);
}

// Two servers on one database, as with PostgreSQL (and two processes on one SQLite file).
void QueueTest::twoServersShareTheQueue() {
    const QString url = backend_.FreshUrl();
    QString error;
    Database first(*ParseDatabaseUrl(url, error)), second(*ParseDatabaseUrl(url, error));
    first.Open();
    second.Open(); // a migrated database is left as it is
    TestClock clock;
    Store store(first, clock.clock());
    Script script;
    TestPlayer player;
    std::vector<std::string> runs;
    for (int i = 0; i < 60; ++i)
        runs.push_back(Queue(store, player.Key(), "shared " + std::to_string(i)));
    const auto one = Threads(first, clock, script, 3), other = Threads(second, clock, script, 3);
    QVERIFY(Within30s([&] { return one->Decided() + other->Decided() == 60; }));
    for (const auto &[replay, count] : script.Calls())
        QCOMPARE(count, 1);
    QCOMPARE(script.Calls().size(), std::size_t(60));
    QCOMPARE(store.QueuedCount(), 0);
}

void QueueTest::longRunHoldsUpNoOther() {
    ApiHarness server(backend_);
    Store store(*server.database, server.clock.clock());
    Script script;
    TestPlayer player;
    QVERIFY(server.Register(player, "Patient"));
    const std::string slow = Queue(store, player.Key(), "block: a very long game");
    const auto threads = Threads(*server.database, server.clock, script, 2);
    QVERIFY(Within30s([&] { return script.Calls().count("block: a very long game") == 1; }));
    std::vector<std::string> quick;
    for (int i = 0; i < 10; ++i)
        quick.push_back(Queue(store, player.Key(), "quick " + std::to_string(i)));
    threads->Wake();
    QVERIFY(Within30s([&] { return threads->Decided() == 10; }));
    QCOMPARE(StateOf(store, player.Key(), slow), std::string("queued"));
    // The board and the rest of the API answer meanwhile.
    QCOMPARE(server.Get("/v1/boards/all").status, 200);
    QCOMPARE(server.Call(player, "GET", "/v1/runs/" + slow).status, 200);
    script.Release();
    QVERIFY(Within30s([&] { return threads->Decided() == 11; }));
    QCOMPARE(StateOf(store, player.Key(), slow), std::string("offline"));
}

// Long runs queued before short ones, as many as the threads asked for (which would take
// every thread if they were taken in order): the short ones are all decided while the long
// ones are still being verified, and the long ones are decided once they can be.
void QueueTest::longRunsInTheirOwnLane_data() {
    QTest::addColumn<int>("verifiers");
    QTest::addColumn<int>("longRuns");
    QTest::newRow("one verifier, one long run") << 1 << 1;
    QTest::newRow("one verifier, two long runs") << 1 << 2;
    QTest::newRow("two verifiers, two long runs") << 2 << 2;
    QTest::newRow("three verifiers, four long runs") << 3 << 4;
}

void QueueTest::longRunsInTheirOwnLane() {
    QFETCH(int, verifiers);
    QFETCH(int, longRuns);
    auto database = backend_.FreshDatabase();
    TestClock clock;
    Store store(*database, clock.clock());
    Script script;
    TestPlayer player;
    std::vector<std::string> longs, shorts;
    for (int i = 0; i < longRuns; ++i) {
        longs.push_back(Queue(store, player.Key(), "block: long " + std::to_string(i), 4 * 3600));
        clock.Advance(1000); // the first is the oldest
    }
    const auto threads = Threads(*database, clock, script, verifiers);
    QVERIFY(Within30s([&] { return script.Calls().count("block: long 0") == 1; }));
    // Sent while the long run is being verified, so the shortest-first order cannot help.
    for (int i = 0; i < 8; ++i)
        shorts.push_back(Queue(store, player.Key(), "short " + std::to_string(i), 30));
    threads->Wake();
    QVERIFY(Within30s([&] { return threads->Decided() == 8; }));
    for (const std::string &run : shorts)
        QCOMPARE(StateOf(store, player.Key(), run), std::string("offline"));
    for (const std::string &run : longs)
        QCOMPARE(StateOf(store, player.Key(), run), std::string("queued"));
    script.Release();
    QVERIFY(Within30s([&] { return threads->Decided() == 8 + longRuns; }));
    for (const std::string &run : longs)
        QCOMPARE(StateOf(store, player.Key(), run), std::string("offline"));
    for (const auto &[replay, count] : script.Calls())
        QCOMPARE(count, 1);
}

// The order a thread of any lane takes runs in: shortest first among runs that came close
// together, but a long run is not passed by runs that came after its delay ran out; and a
// lane takes only the runs of its lengths.
void QueueTest::shortFirstLongInTime_data() {
    QTest::addColumn<int>("longSeconds");
    QTest::addColumn<int>("shortAfterMs");
    QTest::addColumn<bool>("longFirst");
    // An hour's run waits as if it had come 36 s later; a 30-second one, 0.3 s.
    QTest::newRow("both at once") << 3600 << 0 << false;
    QTest::newRow("short one 10 s later") << 3600 << 10'000 << false;
    QTest::newRow("short one 35 s later") << 3600 << 35'000 << false;
    QTest::newRow("short one 37 s later") << 3600 << 37'000 << true;
    QTest::newRow("short one an hour later") << 3600 << 3'600'000 << true;
    // A year's run, the longest there is, waits as if it had come 3.65 days later.
    QTest::newRow("the longest run, 3 days later") << 31'536'000 << 3 * 86'400'000 << false;
    QTest::newRow("the longest run, 4 days later") << 31'536'000 << 4 * 86'400'000 << true;
}

void QueueTest::shortFirstLongInTime() {
    QFETCH(int, longSeconds);
    QFETCH(int, shortAfterMs);
    QFETCH(bool, longFirst);
    auto database = backend_.FreshDatabase();
    TestClock clock;
    Store store(*database, clock.clock());
    TestPlayer player;
    const std::string longRun = Queue(store, player.Key(), "long", longSeconds);
    clock.Advance(shortAfterMs);
    const std::string shortRun = Queue(store, player.Key(), "short", 30);
    const Store::Lane shortLane{0, 600}, longLane{600};
    {
        const auto inShortLane = store.Claim(60'000, shortLane);
        QVERIFY(inShortLane && inShortLane->runId == shortRun);
        QVERIFY(!store.Claim(60'000, shortLane));
        const auto inLongLane = store.Claim(60'000, longLane);
        QVERIFY(inLongLane && inLongLane->runId == longRun);
        QVERIFY(!store.Claim(60'000, longLane));
    }
    clock.Advance(60'001); // both leases run out
    const auto first = store.Claim(60'000), second = store.Claim(60'000);
    QVERIFY(first && second);
    QCOMPARE(first->runId, longFirst ? longRun : shortRun);
    QCOMPARE(second->runId, longFirst ? shortRun : longRun);
}

// A verifier that died holding a run: its lease runs out and another takes the run.
void QueueTest::leaseRunsOut() {
    auto database = backend_.FreshDatabase();
    TestClock clock;
    Store store(*database, clock.clock());
    Script script;
    TestPlayer player;
    const std::string run = Queue(store, player.Key(), "held by the dead");
    const auto dead = store.Claim(60'000);
    QVERIFY(dead && dead->runId == run);
    QVERIFY(!store.Claim(60'000)); // nobody else may take it meanwhile
    const auto threads = Threads(*database, clock, script, 2);
    QThread::msleep(200);
    QCOMPARE(script.Calls().size(), std::size_t(0));
    clock.Advance(60'001);
    QVERIFY(Within30s([&] { return threads->Decided() == 1; }));
    QCOMPARE(StateOf(store, player.Key(), run), std::string("offline"));
    // The first verifier comes back to life: its answer is not taken.
    QVERIFY(!store.Finish(*dead, {run_state::refused, "late", false}, 0));
    QCOMPARE(StateOf(store, player.Key(), run), std::string("offline"));
}

void QueueTest::verifierThatCannotTell() {
    auto database = backend_.FreshDatabase();
    TestClock clock;
    Store store(*database, clock.clock());
    Script script;
    TestPlayer player;
    const std::string run = Queue(store, player.Key(), "fail: a worker dies on it");
    const auto threads = Threads(*database, clock, script, 1);
    for (int attempt = 1; attempt < verificationAttempts; ++attempt) {
        QVERIFY(Within30s([&] { return script.Calls()["fail: a worker dies on it"] == attempt; }));
        QThread::msleep(100);
        QCOMPARE(StateOf(store, player.Key(), run), std::string("queued"));
        QCOMPARE(script.Calls()["fail: a worker dies on it"], attempt); // waits for its delay
        clock.Advance(30'001);
    }
    QVERIFY(Within30s([&] { return threads->Decided() == 1; }));
    QCOMPARE(StateOf(store, player.Key(), run), std::string("unverifiable"));
    QCOMPARE(script.Calls()["fail: a worker dies on it"], verificationAttempts);
    QVERIFY(store.Run(run, player.Key())->reason.find("worker crashed") != std::string::npos);
}

// Eight requests at once for the same replay, and eight keys for the same name: one row
// each, and every request gets an answer that says so.
void QueueTest::racesForOneRow() {
    auto database = backend_.FreshDatabase();
    TestClock clock;
    TestPlayer player;
    std::vector<TestPlayer> keys(8);
    std::vector<std::string> ids(8);
    std::vector<Store::Registration> registrations(8);
    std::vector<int> created(8, 0);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            Store store(*database, clock.clock());
            store.Status(player.Key()); // the connection is open before the race starts
            ++ready;
            while (ready < 8)
                std::this_thread::yield();
            try {
                Store::Submission submission{
                    player.Key(),          std::nullopt, 5, 2, crypto::Sha256Hex("one game"),
                    QByteArray("one game")};
                const auto [run, isNew] = store.Submit(submission);
                ids[i] = run.id;
                created[i] = isNew;
                registrations[i] = store.Register(keys[i].Key(), CheckName("Only One"));
            } catch (const std::exception &error) {
                ids[i] = std::string("failed: ") + error.what();
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &id : ids)
        QCOMPARE(id, ids[0]);
    QCOMPARE(std::count(created.begin(), created.end(), 1), 1);
    QCOMPARE(
        std::count(registrations.begin(), registrations.end(), Store::Registration::Registered), 1);
    QCOMPARE(std::count(registrations.begin(), registrations.end(), Store::Registration::NameTaken),
             7);
}

QTEST_GUILESS_MAIN(QueueTest)
#include "tst_server_queue.moc"
