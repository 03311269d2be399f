// The world table on hosts of its own: PostgreSQL, nginx, two servers and two verifier-only
// processes each in a network namespace, wired to one switch, the test a client on it. Runs
// go through nginx end to end; then the network fails as only a network does: a verifier's
// cable pulled while it holds a run, and a server cut from the database under load.
#include "ClusterLoad.h"
#include "HostNetwork.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

const QStringList hosts{"client", "db", "web", "app1", "app2", "work1", "work2"};
constexpr int serverPort = 8470;
constexpr int proxyPort = 8080;

// MORVANE_CLUSTER_RUNS: the runs of the big batch (300 unless said).
int BigBatch() {
    const int runs = qEnvironmentVariableIntValue("MORVANE_CLUSTER_RUNS");
    return runs > 0 ? runs : 300;
}

double Seconds(const QElapsedTimer &clock) {
    return double(clock.nsecsElapsed()) / 1e9;
}

// Waits until `done` holds or `ms` passed; whether it holds.
template <typename Condition> bool WaitFor(int ms, Condition done) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

class HostsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyRunVerifiedOnce();
    void verifierCutWhileHoldingARun_data();
    void verifierCutWhileHoldingARun();
    void serverCutFromTheDatabase();
    void cutInATransaction();

  private:
    std::unique_ptr<ClusterProcess> Server(const QString &host);
    std::unique_ptr<ClusterProcess> Verifier(const QString &host, const QString &program,
                                             int threads = 2);
    int CountRuns(const QString &condition) { return load_->CountRuns(condition); }

    // First made, last gone: every process below stops before its host does.
    HostNetwork net_;
    QTemporaryDir dir_;
    PostgresInstance postgres_;
    QString url_;
    std::unique_ptr<Database> database_;
    std::vector<BenchGame> games_;
    std::unique_ptr<ClusterProcess> servers_[2];
    ClusterNginx nginx_;
    std::unique_ptr<ClusterLoad> load_;
    int processes_ = 0;
};

std::unique_ptr<ClusterProcess> HostsTest::Server(const QString &host) {
    return std::make_unique<ClusterProcess>(
        MORVANE_SERVER,
        QStringList{"--listen", QString("%1:%2").arg(net_.Address(host)).arg(serverPort),
                    "--database", url_, "--verifiers", "0", "--trusted-proxy", net_.Address("web")},
        dir_.filePath(QString("%1-%2.log").arg(host).arg(processes_++)), net_.Launcher(host),
        net_.HostOrder(host));
}

std::unique_ptr<ClusterProcess> HostsTest::Verifier(const QString &host, const QString &program,
                                                    int threads) {
    return std::make_unique<ClusterProcess>(
        MORVANE_SERVER,
        QStringList{"--verifier-only", "--database", url_, "--verifiers", QString::number(threads),
                    "--lease", "3", "--verifier-program", program},
        dir_.filePath(QString("%1-%2.log").arg(host).arg(processes_++)), net_.Launcher(host));
}

void HostsTest::initTestCase() {
    QString why;
    if (!HostNetwork::Possible(why)) QSKIP(qPrintable(why));
    HostNetwork::RemoveStale();
    QVERIFY(dir_.isValid());
    QString error;
    QVERIFY2(net_.Build(hosts, "client", "web", error), qPrintable(error));
    // The test is the client host: its requests and its own reads of the database go over
    // the switch like everybody's.
    QVERIFY2(net_.Enter("client", error), qPrintable(error));
    postgres_.ListenOn(net_.Address("db"), net_.Launcher("db"), "10.213.0.0/24");
    QVERIFY2(postgres_.Start(error), qPrintable(error));
    url_ = postgres_.NewDatabaseUrl();
    database_ = std::make_unique<Database>(*ParseDatabaseUrl(url_, error));
    database_->Open();
    games_ = RecordBenchGames(20, 4);
    QCOMPARE(int(games_.size()), 20);
    const QString apps[2] = {"app1", "app2"};
    for (int i = 0; i < 2; ++i) {
        servers_[i] = Server(apps[i]);
        QVERIFY2(servers_[i]->Start(serverPort, error), qPrintable(error));
    }
    NginxPlacement placement;
    placement.launcher = net_.Launcher("web");
    placement.listen = net_.Address("web");
    placement.host = net_.HostOrder("web");
    placement.port = proxyPort;
    placement.bind.clear();
    for (const QString &app : apps)
        placement.upstreams << QString("%1:%2").arg(net_.Address(app)).arg(serverPort);
    QDir().mkpath(dir_.filePath("nginx"));
    QVERIFY2(nginx_.Start(MORVANE_NGINX_SITE, dir_.filePath("nginx"), placement, error),
             qPrintable(error));
    load_ = std::make_unique<ClusterLoad>(*database_, games_, nginx_.Address(),
                                          HostNetwork::ClientSource);
}

void HostsTest::cleanupTestCase() {
    for (auto &server : servers_)
        if (server) server->Terminate();
}

void HostsTest::cleanup() {
    // A case that failed half-way leaves no cable out for the next.
    QString ignored;
    net_.Mend("work1", ignored);
    net_.Join("app1", "db", ignored);
}

void HostsTest::everyRunVerifiedOnce() {
    QString error;
    auto first = Verifier("work1", MORVANE_VERIFIER), second = Verifier("work2", MORVANE_VERIFIER);
    QVERIFY2(first->Start(0, error), qPrintable(error));
    QVERIFY2(second->Start(0, error), qPrintable(error));
    EveryRunVerifiedOnce(*load_, *first, *second, BigBatch(), "hosts");
}

void HostsTest::verifierCutWhileHoldingARun_data() {
    QTest::addColumn<int>("cutMs");
    QTest::addColumn<QString>("said");
    // work1's answer is ready 5 s after it took the run. Back within PostgreSQL's connection's
    // 10 s, it is sent late and refused; out longer, the connection fails and work1 makes a
    // new one once it can.
    QTest::newRow("answer sent once the cable is back") << 8000 << "took longer than its lease";
    QTest::newRow("answer lost with the connection") << 20000 << "verifier thread:";
}

void HostsTest::verifierCutWhileHoldingARun() {
    QFETCH(int, cutMs);
    QFETCH(QString, said);
    // The worker of work1 answers its first run seconds late, so its verifier holds that
    // run's lease when its cable is pulled, and answers while it is out.
    const QString slow = dir_.filePath("slow-verifier");
    QFile script(slow);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 5\nexec " MORVANE_VERIFIER " \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    auto cut = Verifier("work1", slow, 1);
    QVERIFY2(cut->Start(0, error), qPrintable(error));
    ClusterBatch batch;
    QCOMPARE(load_->Prepare(batch, 20), 0);
    QCOMPARE(load_->Finish(batch), 0);
    const QString mine = ClusterLoad::Mine(batch);
    QVERIFY2(WaitFor(15000, [&] { return CountRuns(mine + " AND lease_token IS NOT NULL") == 1; }),
             "work1 took no run");
    QVERIFY2(net_.Cut("work1", error), qPrintable(error));
    QElapsedTimer clock;
    clock.start();
    auto other = Verifier("work2", MORVANE_VERIFIER);
    QVERIFY2(other->Start(0, error), qPrintable(error));
    QVERIFY(load_->AllDecided(batch, 60000));
    const double decided = Seconds(clock);
    // The held run was taken again once its lease ran out: tried twice, by work2.
    QCOMPARE(CountRuns(mine + " AND attempts = 2"), 1);
    QCOMPARE(CountRuns(mine + " AND attempts <> 1 AND attempts <> 2"), 0);
    // Out long enough for work1's answer to be ready while its cable is out.
    QVERIFY(WaitFor(cutMs + 1000, [&] { return clock.elapsed() > cutMs; }));
    QVERIFY2(net_.Mend("work1", error), qPrintable(error));
    const double mended = Seconds(clock);
    // Back on the network, work1 finds its lease gone; its answer changes nothing.
    QVERIFY2(WaitFor(60000, [&] { return cut->Errors().contains(said); }),
             qPrintable(cut->Errors().right(600)));
    const double answered = Seconds(clock);
    QCOMPARE(CountRuns(mine + " AND state = 'board'"), 20);
    QCOMPARE(CountRuns(mine + " AND attempts = 2"), 1);
    QCOMPARE(CountRuns("lease_token IS NOT NULL"), 0);
    QVERIFY(other->Terminate());
    QCOMPARE(other->DecidedHere(), 20);
    QCOMPARE(load_->CheckBoard(batch), QString());
    // And it takes runs again by itself, over its old connection or a new one.
    ClusterBatch after;
    QCOMPARE(load_->Prepare(after, 10), 0);
    QCOMPARE(load_->Finish(after), 0);
    QVERIFY(load_->AllDecided(after, 60000));
    const double again = Seconds(clock);
    QVERIFY(cut->Terminate());
    QCOMPARE(cut->DecidedHere(), 10);
    QCOMPARE(CountRuns(ClusterLoad::Mine(after) + " AND attempts <> 1"), 0);
    QCOMPARE(load_->CheckBoard(after), QString());
    std::printf("hosts: work1's cable pulled holding a run (lease 3 s): run decided by work2 "
                "%.1f s after the cut; cable back at %.1f s; work1 said \"%s\" at %.1f s; 10 new "
                "runs decided by work1 by %.1f s\n",
                decided, mended, qPrintable(said), answered, again);
}

void HostsTest::serverCutFromTheDatabase() {
    // app1 still reaches nginx, and nginx it, but nothing of app1's reaches PostgreSQL for
    // longer than a server may keep a client waiting.
    constexpr int cutMs = 25000;
    QString error;
    auto first = Verifier("work1", MORVANE_VERIFIER), second = Verifier("work2", MORVANE_VERIFIER);
    QVERIFY2(first->Start(0, error), qPrintable(error));
    QVERIFY2(second->Start(0, error), qPrintable(error));
    const int before = CountRuns("1 = 1");
    ClusterBatch batch;
    QCOMPARE(load_->Prepare(batch, 300), 0);
    const int retriedBefore = CallsRetried();
    LongestAttemptMs();
    bool separated = false, joined = false;
    int atCut = 0, duringCut = 0;
    QElapsedTimer clock;
    const int failed = load_->Finish(batch, [&] {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && CountRuns("1 = 1") - before < 60)
            QThread::msleep(5);
        QString cutError;
        separated = net_.Separate("app1", "db", cutError);
        clock.start();
        atCut = CountRuns("1 = 1") - before;
        if (!separated) std::fprintf(stderr, "hosts: %s\n", qPrintable(cutError));
        WaitFor(cutMs, [&] { return clock.elapsed() >= cutMs; });
        duringCut = CountRuns("1 = 1") - before - atCut;
        joined = net_.Join("app1", "db", cutError);
        if (!joined) std::fprintf(stderr, "hosts: %s\n", qPrintable(cutError));
    });
    const int longest = LongestAttemptMs();
    QVERIFY(separated);
    QVERIFY(joined);
    QCOMPARE(failed, 0);
    std::printf("hosts: app1 cut from the database for %.0f s under load: %d requests tried "
                "again, the longest wait %.1f s; %d of the %d ends left taken during the cut\n",
                cutMs / 1000.0, CallsRetried() - retriedBefore, longest / 1000.0, duringCut,
                300 - atCut);
    QVERIFY2(CallsRetried() > retriedBefore, "no request met the cut server");
    // A server that lost its database gives its clients up within seconds, so they go on
    // through the other, rather than holding them for as long as the network is out.
    QVERIFY2(longest < cutMs, qPrintable(QString("a request waited %1 ms").arg(longest)));
    QCOMPARE(load_->SendEndsAgain(batch), 0);
    QCOMPARE(CountRuns("1 = 1") - before, 300);
    QVERIFY(load_->AllDecided(batch, 60000));
    QVERIFY(first->Terminate());
    QVERIFY(second->Terminate());
    QCOMPARE(first->DecidedHere() + second->DecidedHere(), 300);
    QCOMPARE(CountRuns(ClusterLoad::Mine(batch) + " AND attempts <> 1"), 0);
    QCOMPARE(load_->CheckBoard(batch), QString());
    // app1 writes again by itself once its database is back.
    TestPlayer later;
    const Reply registered =
        CallThrough(Endpoint{net_.HostOrder("app1"), serverPort}, 0, &later, "POST", "/v1/players",
                    "{\"name\": \"After " + later.Key().substr(0, 12) + "\"}", 30000);
    QCOMPARE(registered.status, 201);
}

void HostsTest::cutInATransaction() {
    // A server's connection from work1 holds a queued run's row locked, its transaction
    // begun, when work1's cable is pulled: PostgreSQL sees no end to it, and the verifiers'
    // SKIP LOCKED passes the run by for as long as the session lasts.
    ClusterBatch batch;
    QCOMPARE(load_->Prepare(batch, 1), 0);
    QCOMPARE(load_->Finish(batch), 0);
    std::atomic<int> stage{0}; // 1: locked, 2: may go on
    QString holderError;
    std::thread holder([&] {
        QString error;
        if (!net_.Enter("work1", error)) {
            holderError = error;
            stage = 1;
            return;
        }
        try {
            Database database(*ParseDatabaseUrl(url_, error));
            database.Transaction([&](QSqlDatabase &db) {
                Execute(db, "SELECT id FROM runs WHERE id = ? FOR UPDATE",
                        {QString::fromStdString(batch.runIds.front())});
                stage = 1;
                WaitFor(90000, [&] { return stage == 2; });
            });
        } catch (const DatabaseError &) {
            // Its session ended while it was away: as it should.
        }
        stage = std::max(int(stage), 1);
    });
    struct Joined {
        std::thread &thread;
        std::atomic<int> &stage;
        ~Joined() {
            stage = 2;
            thread.join();
        }
    } joined{holder, stage};
    QVERIFY(WaitFor(15000, [&] { return stage >= 1; }));
    QVERIFY2(holderError.isEmpty(), qPrintable(holderError));
    QString error;
    QVERIFY2(net_.Cut("work1", error), qPrintable(error));
    QElapsedTimer clock;
    clock.start();
    auto other = Verifier("work2", MORVANE_VERIFIER);
    QVERIFY2(other->Start(0, error), qPrintable(error));
    const bool decided = load_->AllDecided(batch, 60000);
    std::printf("hosts: a connection cut in its transaction holding a run's row: run decided "
                "%.1f s after the cut%s\n",
                Seconds(clock), decided ? "" : " (not within 60 s)");
    QVERIFY2(decided, "the run stayed locked by a session whose client is gone");
    QVERIFY(other->Terminate());
    QCOMPARE(other->DecidedHere(), 1);
    stage = 2;
    QVERIFY2(net_.Mend("work1", error), qPrintable(error));
    QCOMPARE(load_->CheckBoard(batch), QString());
}

QTEST_MAIN(HostsTest)
#include "tst_server_hosts.moc"
