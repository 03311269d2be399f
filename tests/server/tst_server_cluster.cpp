// The world table spread over processes as on several machines: one PostgreSQL, two servers
// that verify nothing behind nginx's upstream, and verifier-only processes sharing the queue.
// Runs go through the proxy end to end with real replays; each must be verified once and be
// on the board once, also when a verifier or a server is killed, or PostgreSQL restarted.
#include "ClusterLoad.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// MORVANE_CLUSTER_RUNS: the runs of the big batch (2000 unless said).
int BigBatch() {
    // Gives 0 when the variable is unset or not a number, so these cases, like a negative count,
    // fall back to 2000.
    const int runs = qEnvironmentVariableIntValue("MORVANE_CLUSTER_RUNS");
    return runs > 0 ? runs : 2000;
}

} // namespace

class ClusterTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRunVerifiedOnce();
    void verifierKilledInAJob();
    void serverKilledWithRequestsInFlight();
    void databaseRestartedUnderLoad();
    void sqliteDiskFull();

  private:
    // Server and Verifier only build the process; the caller starts it and checks the result.
    std::unique_ptr<ClusterProcess> Server(int index);
    std::unique_ptr<ClusterProcess> Verifier(const QString &name, const QString &program);
    int CountRuns(const QString &condition) { return load_->CountRuns(condition); }

    // Declared first and so destroyed last: the processes below write their logs into it.
    QTemporaryDir dir_;
    PostgresInstance postgres_;
    QString url_;
    std::unique_ptr<Database> database_;
    std::vector<BenchGame> games_;
    // Picked once and kept, because nginx is given both ports at the start and a restarted server
    // must come back on its old one.
    int serverPorts_[2] = {0, 0};
    std::unique_ptr<ClusterProcess> servers_[2];
    ClusterNginx nginx_;
    std::unique_ptr<ClusterLoad> load_;
    // Goes up with each verifier built, so two with the same name still get separate log files.
    int processes_ = 0;
};

// With no verifiers of its own, a server only takes runs in; they stay queued until a separate
// verifier process claims them. That lets the tests decide when and by whom runs are verified.
std::unique_ptr<ClusterProcess> ClusterTest::Server(int index) {
    return std::make_unique<ClusterProcess>(
        MORVANE_SERVER,
        QStringList{"--listen", QString("127.0.0.1:%1").arg(serverPorts_[index]), "--database",
                    url_, "--verifiers", "0", "--trusted-proxy", "127.0.0.2"},
        dir_.filePath(QString("server-%1.log").arg(index)));
}

// The lease is a short 3 s so that the runs of a killed verifier come free again well within a
// test's deadline. Each process has two workers and so can hold two runs at a time.
std::unique_ptr<ClusterProcess> ClusterTest::Verifier(const QString &name, const QString &program) {
    return std::make_unique<ClusterProcess>(
        MORVANE_SERVER,
        QStringList{"--verifier-only", "--database", url_, "--verifiers", "2", "--lease", "3",
                    "--verifier-program", program},
        dir_.filePath(QString("verifier-%1-%2.log").arg(name).arg(processes_++)));
}

void ClusterTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QString error;
    QVERIFY2(postgres_.Start(error), qPrintable(error));
    url_ = postgres_.NewDatabaseUrl();
    // The test's own way into the database, past the servers, for counting runs and reading their
    // state.
    database_ = std::make_unique<Database>(*ParseDatabaseUrl(url_, error));
    database_->Open();
    games_ = RecordBenchGames(20, 4);
    QCOMPARE(int(games_.size()), 20);
    for (int i = 0; i < 2; ++i) {
        serverPorts_[i] = FreeLoopbackPort();
        servers_[i] = Server(i);
        QVERIFY2(servers_[i]->Start(serverPorts_[i], error), qPrintable(error));
    }
    QDir().mkpath(dir_.filePath("nginx"));
    // Both ports must be settled by now, as nginx gets them as its upstream.
    QVERIFY2(nginx_.Start(MORVANE_NGINX_SITE, dir_.filePath("nginx"),
                          {serverPorts_[0], serverPorts_[1]}, error),
             qPrintable(error));
    load_ = std::make_unique<ClusterLoad>(*database_, games_, nginx_.Address(), ClientSource);
}

void ClusterTest::cleanupTestCase() {
    // Qt Test calls this even when initTestCase stopped halfway, so a server may never have been
    // built.
    for (auto &server : servers_)
        if (server) server->Terminate();
}

void ClusterTest::everyRunVerifiedOnce() {
    QString error;
    // Four workers in two processes draw on one queue, so two of them reaching for the same run is
    // what this puts to the test.
    auto first = Verifier("a", MORVANE_VERIFIER), second = Verifier("b", MORVANE_VERIFIER);
    QVERIFY2(first->Start(0, error), qPrintable(error));
    QVERIFY2(second->Start(0, error), qPrintable(error));
    EveryRunVerifiedOnce(*load_, *first, *second, BigBatch(), "cluster");
}

void ClusterTest::verifierKilledInAJob() {
    // A worker that never answers holds its verifier inside its first job, lease taken.
    const QString stuck = dir_.filePath("stuck-verifier");
    QFile script(stuck);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // With exec the sleeper takes the shell's place, so the worker is a single process and not a
    // shell with a child.
    script.write("#!/bin/sh\nexec sleep 30\n");
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    auto victim = Verifier("victim", stuck);
    QVERIFY2(victim->Start(0, error), qPrintable(error));
    ClusterBatch batch;
    QCOMPARE(load_->Prepare(batch, 30), 0);
    // All 30 runs are in the queue before anything is killed, so the survivor has a fixed amount
    // of work.
    QCOMPARE(load_->Finish(batch), 0);
    // Without a lease taken, the kill would prove nothing, so the test waits up to 15 s until the
    // database shows one.
    QDeadlineTimer held(15000);
    while (!held.hasExpired() && CountRuns("lease_token IS NOT NULL") < 1)
        QThread::msleep(20);
    QVERIFY2(CountRuns("lease_token IS NOT NULL") >= 1, "the stuck verifier took no run");
    // Started before the kill, so the printed time includes what was left of the lease as well as
    // the survivor's start and work.
    QElapsedTimer clock;
    clock.start();
    victim->Kill();
    auto survivor = Verifier("survivor", MORVANE_VERIFIER);
    QVERIFY2(survivor->Start(0, error), qPrintable(error));
    QVERIFY(load_->AllDecided(batch, 60000));
    std::printf("cluster: a verifier killed in its job: all its runs verified by another %.1f s "
                "later (lease 3 s)\n",
                double(clock.nsecsElapsed()) / 1e9);
    // The verifier is ended first, so that its count covers everything it did; the other tests
    // keep the same order.
    QVERIFY(survivor->Terminate());
    // The victim finished nothing, so all 30 decisions have to be the survivor's.
    QCOMPARE(survivor->DecidedHere(), 30);
    // The runs the victim held were tried twice, no run more.
    QVERIFY(CountRuns("attempts = 2") >= 1);
    // This looks at the whole table, so runs from earlier tests must not have been tried more
    // often either.
    QCOMPARE(CountRuns("attempts > 2"), 0);
    QCOMPARE(load_->CheckBoard(batch), QString());
}

void ClusterTest::serverKilledWithRequestsInFlight() {
    QString error;
    auto verifier = Verifier("c", MORVANE_VERIFIER);
    QVERIFY2(verifier->Start(0, error), qPrintable(error));
    // The database is shared by the tests and keeps their runs, so this one counts from what is
    // already there. The condition is true for each row.
    const int before = CountRuns("1 = 1");
    ClusterBatch batch;
    QCOMPARE(load_->Prepare(batch, 300), 0);
    const int retriedBefore = CallsRetried();
    // The function passed to Finish acts while the ends are being sent: it waits until 60 of the
    // 300 have arrived, so requests are under way on both sides of the kill.
    const int failed = load_->Finish(batch, [&] {
        // A few ends in, the first server dies and comes back a second later.
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && CountRuns("1 = 1") - before < 60)
            QThread::msleep(5);
        servers_[0]->Kill();
        // The port stays dead for a second, long enough for requests to run into it and be sent
        // again.
        QThread::msleep(1000);
        servers_[0] = Server(0);
        QString restartError;
        // A QVERIFY would only leave this function and not the test, so a failed start is just
        // printed.
        if (!servers_[0]->Start(serverPorts_[0], restartError))
            std::fprintf(stderr, "cluster: %s\n", qPrintable(restartError));
    });
    QCOMPARE(failed, 0);
    std::printf("cluster: a server killed under load: %d requests tried again\n",
                CallsRetried() - retriedBefore);
    // Guards against an empty success: had no request been tried again, the kill would have fallen
    // outside the load.
    QVERIFY2(CallsRetried() > retriedBefore, "no request met the dead server");
    // Sent again, each end is the same run: no second entry.
    QCOMPARE(load_->SendEndsAgain(batch), 0);
    // 300 ends sent twice must still make 300 runs.
    QCOMPARE(CountRuns("1 = 1") - before, 300);
    QVERIFY(load_->AllDecided(batch, 60000));
    QVERIFY(verifier->Terminate());
    QCOMPARE(verifier->DecidedHere(), 300);
    QCOMPARE(load_->CheckBoard(batch), QString());
}

void ClusterTest::databaseRestartedUnderLoad() {
    QString error;
    auto verifier = Verifier("d", MORVANE_VERIFIER);
    QVERIFY2(verifier->Start(0, error), qPrintable(error));
    const int before = CountRuns("1 = 1");
    ClusterBatch batch;
    QCOMPARE(load_->Prepare(batch, 300), 0);
    // Atomic, so the result can be read on the test's thread wherever Finish runs the function.
    std::atomic<bool> restarted{false};
    const int retriedBefore = CallsRetried();
    const int failed = load_->Finish(batch, [&] {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && CountRuns("1 = 1") - before < 60)
            QThread::msleep(5);
        QString restartError;
        // Unlike the kill of one server, this cuts off both servers and the verifier at once, so
        // nginx has no healthy server to turn to.
        restarted = postgres_.Restart(restartError);
        if (!restarted) std::fprintf(stderr, "cluster: %s\n", qPrintable(restartError));
    });
    QCOMPARE(failed, 0);
    QVERIFY(restarted);
    std::printf("cluster: PostgreSQL restarted under load: %d requests tried again\n",
                CallsRetried() - retriedBefore);
    QVERIFY2(CallsRetried() > retriedBefore, "no request met the restart");
    QCOMPARE(CountRuns("1 = 1") - before, 300);
    QVERIFY(load_->AllDecided(batch, 60000));
    QVERIFY(verifier->Terminate());
    // A verdict lost in the restart must be made up for, but no run may be counted as decided
    // twice.
    QCOMPARE(verifier->DecidedHere(), 300);
    QCOMPARE(load_->CheckBoard(batch), QString());
}

void ClusterTest::sqliteDiskFull() {
    // A small file system of the test's own (root may mount one), filled up under a server.
    const QString full = dir_.filePath("full");
    QDir().mkpath(full);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", full}) != 0)
        QSKIP("cannot mount a tmpfs here (not root?)");
    // Stands outside the server's block, so the server is gone before umount runs; a file system
    // with open files cannot be unmounted. As a destructor it also runs when a check returns
    // early.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{full};
    const int port = FreeLoopbackPort();
    QString error;
    {
        ClusterProcess server(MORVANE_SERVER,
                              {"--listen", QString("127.0.0.1:%1").arg(port), "--database",
                               "sqlite:" + full + "/table.sqlite", "--verifiers", "0"},
                              dir_.filePath("full-server.log"));
        QVERIFY2(server.Start(port, error), qPrintable(error));
        // The name takes the first 12 characters of the key, so each player has a different one
        // and a refusal cannot come from a name already held.
        const auto registerPlayer = [&](const TestPlayer &player, int client) {
            return CallThrough(port, ClientSource(60000 + client), &player, "POST", "/v1/players",
                               "{\"name\": \"Full " + player.Key().substr(0, 12) + "\"}", 0)
                .status;
        };
        TestPlayer before;
        // One registration with space to spare shows that the 503s further down come from the full
        // disk.
        QCOMPARE(registerPlayer(before, 0), 201);
        QFile filler(full + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        // 64 blocks of 64 KiB are 4 MiB, twice what the file system holds, so the loop ends on a
        // failed write. The flush is needed because QFile buffers: write alone can succeed with no
        // room left.
        for (int i = 0; i < 64 && filler.write(block) == block.size() && filler.flush(); ++i) {
        }
        filler.close();
        // Nothing fits: each write is refused whole, with 503, and the server goes on.
        std::vector<TestPlayer> refused(20);
        int unavailable = 0;
        for (std::size_t i = 0; i < refused.size(); ++i)
            unavailable += registerPlayer(refused[i], int(i) + 1) == 503 ? 1 : 0;
        QCOMPARE(unavailable, int(refused.size()));
        QVERIFY2(server.Errors().contains("disk is full"), qPrintable(server.Errors().right(600)));
        // The server must outlive the refused writes and still report itself healthy.
        QCOMPARE(Request(port, "GET", "/healthz").status, 200);
        // Space back: the same players register now, none of them half there before.
        QVERIFY(QFile::remove(full + "/filler"));
        // Same keys and same names as before: anything left over from a refused attempt would
        // stand in the way of a 201.
        for (std::size_t i = 0; i < refused.size(); ++i)
            QCOMPARE(registerPlayer(refused[i], int(i) + 100), 201);
        QVERIFY(server.Terminate());
    }
}

QTEST_MAIN(ClusterTest)
#include "tst_server_cluster.moc"
