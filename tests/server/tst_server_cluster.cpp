// The world table spread over processes as on several machines: one PostgreSQL, two servers
// that verify nothing behind nginx's upstream, and verifier-only processes sharing the queue.
// Runs go through the proxy end to end with real replays; each must be verified once and be
// on the board once, also when a verifier or a server is killed, or PostgreSQL restarted.
#include "ClusterProcesses.h"
#include "RunLoad.h"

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

QJsonObject Json(const std::string &body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// `work(i)` for i in [0, count) over `clients` threads.
void Parallel(int count, int clients, const std::function<void(int)> &work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    for (std::thread &thread : threads)
        thread.join();
}

// MORVANE_CLUSTER_RUNS: the runs of the big batch (2000 unless said).
int BigBatch() {
    const int runs = qEnvironmentVariableIntValue("MORVANE_CLUSTER_RUNS");
    return runs > 0 ? runs : 2000;
}

struct Batch {
    std::vector<TestPlayer> players;
    std::vector<std::string> tickets, runIds, firstAnswers;
    int base = 0; // the first client address's index
};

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
    std::unique_ptr<ClusterProcess> Server(int index);
    std::unique_ptr<ClusterProcess> Verifier(const QString &name, const QString &program);
    // Players registered, tickets issued and started, made ready for the recorded games.
    void Prepare(Batch &batch, int runs);
    // The ends sent with their replays; `during` runs beside them, from the first end on.
    void Finish(Batch &batch, const std::function<void()> &during = {});
    bool AllDecided(const Batch &batch, int timeoutMs);
    // Each run of the batch on the board, its player's name there exactly once.
    void CheckBoard(const Batch &batch);
    int CountRuns(const QString &condition);

    QTemporaryDir dir_;
    PostgresInstance postgres_;
    QString url_;
    std::unique_ptr<Database> database_;
    std::vector<BenchGame> games_;
    int serverPorts_[2] = {0, 0};
    std::unique_ptr<ClusterProcess> servers_[2];
    ClusterNginx nginx_;
    int nextClient_ = 0;
    int processes_ = 0;
};

std::unique_ptr<ClusterProcess> ClusterTest::Server(int index) {
    return std::make_unique<ClusterProcess>(
        MORVANE_SERVER,
        QStringList{"--listen", QString("127.0.0.1:%1").arg(serverPorts_[index]), "--database",
                    url_, "--verifiers", "0", "--trusted-proxy", "127.0.0.2"},
        dir_.filePath(QString("server-%1.log").arg(index)));
}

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
    QVERIFY2(nginx_.Start(MORVANE_NGINX_SITE, dir_.filePath("nginx"),
                          {serverPorts_[0], serverPorts_[1]}, error),
             qPrintable(error));
}

void ClusterTest::cleanupTestCase() {
    for (auto &server : servers_)
        if (server) server->Terminate();
}

int ClusterTest::CountRuns(const QString &condition) {
    int count = -1;
    // Across a restart of PostgreSQL the first transaction on the old connection fails.
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            database_->Transaction([&](QSqlDatabase &db) {
                QSqlQuery query = Execute(db, "SELECT COUNT(*) FROM runs WHERE " + condition);
                if (query.next()) count = query.value(0).toInt();
            });
            return count;
        } catch (const DatabaseError &) {
            QThread::msleep(100);
        }
    }
    return count;
}

void ClusterTest::Prepare(Batch &batch, int runs) {
    batch.base = nextClient_;
    nextClient_ += runs;
    batch.players.resize(std::size_t(runs));
    batch.tickets.resize(std::size_t(runs));
    batch.runIds.resize(std::size_t(runs));
    batch.firstAnswers.resize(std::size_t(runs));
    const int port = nginx_.Port();
    std::atomic<int> failed{0};
    Parallel(runs, 16, [&](int i) {
        const TestPlayer &player = batch.players[std::size_t(i)];
        const std::uint32_t source = ClientSource(batch.base + i);
        const std::string name = "Cluster " + player.Key().substr(0, 12);
        const Reply registered = CallThrough(port, source, &player, "POST", "/v1/players",
                                             "{\"name\": \"" + name + "\"}");
        // A retry after an answer lost finds the key registered already.
        if (registered.status != 201 &&
            Json(registered.body).value("error").toString() != "key-has-name") {
            ++failed;
            return;
        }
        const Reply ticket = CallThrough(port, source, &player, "POST", "/v1/tickets");
        const std::string id = Json(ticket.body).value("ticket").toString().toStdString();
        if (ticket.status != 201 ||
            CallThrough(port, source, &player, "POST", "/v1/tickets/" + id + "/start").status !=
                200) {
            ++failed;
            return;
        }
        batch.tickets[std::size_t(i)] = id;
    });
    QCOMPARE(failed.load(), 0);
    // As the suites do for a recorded game: the ticket's seed is the game's, and it was
    // started the game's length ago.
    const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
    database_->Transaction([&](QSqlDatabase &db) {
        for (int i = 0; i < runs; ++i) {
            const BenchGame &game = games_[std::size_t(i) % games_.size()];
            Execute(db, "UPDATE tickets SET seed = ?, started = ? WHERE id = ?",
                    {static_cast<qint64>(game.seed), qint64(nowMs - game.seconds * 1000LL),
                     QString::fromStdString(batch.tickets[std::size_t(i)])});
        }
    });
}

void ClusterTest::Finish(Batch &batch, const std::function<void()> &during) {
    const int runs = int(batch.players.size());
    std::atomic<int> failed{0};
    // The clients on threads of their own; the fault, which starts and stops processes, on
    // this one, which owns them.
    std::thread clients([&] {
        Parallel(runs, 16, [&](int i) {
            const BenchGame &game = games_[std::size_t(i) % games_.size()];
            const std::string replay = game.replay.toStdString();
            const std::string target = "/v1/runs?seconds=" + std::to_string(game.seconds) +
                                       "&objects=" + std::to_string(game.objects) +
                                       "&sha256=" + crypto::Sha256Hex(replay) +
                                       "&ticket=" + batch.tickets[std::size_t(i)];
            const Reply ended = CallThrough(nginx_.Port(), ClientSource(batch.base + i),
                                            &batch.players[std::size_t(i)], "POST", target, replay);
            if (ended.status != 200) {
                ++failed;
                return;
            }
            batch.runIds[std::size_t(i)] = Json(ended.body).value("run").toString().toStdString();
            batch.firstAnswers[std::size_t(i)] = target;
        });
    });
    if (during) during();
    clients.join();
    QCOMPARE(failed.load(), 0);
}

bool ClusterTest::AllDecided(const Batch &batch, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QStringList ids;
    for (const std::string &id : batch.runIds)
        ids << "'" + QString::fromStdString(id) + "'";
    const QString mine = "id IN (" + ids.join(',') + ")";
    while (!deadline.hasExpired()) {
        if (CountRuns(mine + " AND state NOT IN ('queued', 'awaiting-replay')") ==
            int(batch.runIds.size()))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void ClusterTest::CheckBoard(const Batch &batch) {
    QSet<QString> names;
    for (const TestPlayer &player : batch.players)
        names.insert("Cluster " + QString::fromStdString(player.Key().substr(0, 12)));
    QStringList ids;
    for (const std::string &id : batch.runIds)
        ids << "'" + QString::fromStdString(id) + "'";
    QCOMPARE(CountRuns("id IN (" + ids.join(',') + ") AND state = 'board'"),
             int(batch.runIds.size()));
    // Verified elsewhere, a run shows on a server's board within a second or so (API.md).
    QHash<QString, int> seen;
    QDeadlineTimer deadline(20000);
    do {
        seen.clear();
        std::string next = "/v1/boards/all";
        for (int page = 0; page < 1000 && !next.empty(); ++page) {
            const Reply board = CallThrough(nginx_.Port(), 0, nullptr, "GET", next);
            QCOMPARE(board.status, 200);
            const QJsonObject object = Json(board.body);
            for (const QJsonValue entry : object.value("entries").toArray()) {
                const QString name = entry.toObject().value("name").toString();
                if (names.contains(name)) ++seen[name];
            }
            next = object.value("more").toBool() ? object.value("next").toString().toStdString()
                                                 : std::string();
        }
        if (seen.size() == names.size()) break;
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    QCOMPARE(int(seen.size()), int(names.size()));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
}

void ClusterTest::everyRunVerifiedOnce() {
    const int runs = BigBatch();
    QString error;
    auto first = Verifier("a", MORVANE_VERIFIER), second = Verifier("b", MORVANE_VERIFIER);
    QVERIFY2(first->Start(0, error), qPrintable(error));
    QVERIFY2(second->Start(0, error), qPrintable(error));
    QElapsedTimer clock;
    clock.start();
    Batch batch;
    Prepare(batch, runs);
    const double prepared = double(clock.nsecsElapsed()) / 1e9;
    Finish(batch);
    const double ended = double(clock.nsecsElapsed()) / 1e9;
    QVERIFY(AllDecided(batch, 120000));
    std::printf("cluster: %d runs: players, tickets and starts in %.1f s, ends in %.1f s, all "
                "verified after %.1f s\n",
                runs, prepared, ended - prepared, double(clock.nsecsElapsed()) / 1e9);
    QVERIFY(first->Terminate());
    QVERIFY(second->Terminate());
    // Each verified once: what the two verifiers decided adds up, and nobody took one twice.
    QCOMPARE(first->DecidedHere() + second->DecidedHere(), runs);
    QVERIFY2(first->DecidedHere() > 0 && second->DecidedHere() > 0, "both verifiers took runs");
    QCOMPARE(CountRuns("attempts <> 1"), 0);
    CheckBoard(batch);
}

void ClusterTest::verifierKilledInAJob() {
    // A worker that never answers holds its verifier inside its first job, lease taken.
    const QString stuck = dir_.filePath("stuck-verifier");
    QFile script(stuck);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    auto victim = Verifier("victim", stuck);
    QVERIFY2(victim->Start(0, error), qPrintable(error));
    Batch batch;
    Prepare(batch, 30);
    Finish(batch);
    QDeadlineTimer held(15000);
    while (!held.hasExpired() && CountRuns("lease_token IS NOT NULL") < 1)
        QThread::msleep(20);
    QVERIFY2(CountRuns("lease_token IS NOT NULL") >= 1, "the stuck verifier took no run");
    QElapsedTimer clock;
    clock.start();
    victim->Kill();
    auto survivor = Verifier("survivor", MORVANE_VERIFIER);
    QVERIFY2(survivor->Start(0, error), qPrintable(error));
    QVERIFY(AllDecided(batch, 60000));
    std::printf("cluster: a verifier killed in its job: all its runs verified by another %.1f s "
                "later (lease 3 s)\n",
                double(clock.nsecsElapsed()) / 1e9);
    QVERIFY(survivor->Terminate());
    QCOMPARE(survivor->DecidedHere(), 30);
    // The runs the victim held were tried twice, no run more.
    QVERIFY(CountRuns("attempts = 2") >= 1);
    QCOMPARE(CountRuns("attempts > 2"), 0);
    CheckBoard(batch);
}

void ClusterTest::serverKilledWithRequestsInFlight() {
    QString error;
    auto verifier = Verifier("c", MORVANE_VERIFIER);
    QVERIFY2(verifier->Start(0, error), qPrintable(error));
    const int before = CountRuns("1 = 1");
    Batch batch;
    Prepare(batch, 300);
    const int retriedBefore = CallsRetried();
    Finish(batch, [&] {
        // A few ends in, the first server dies and comes back a second later.
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && CountRuns("1 = 1") - before < 60)
            QThread::msleep(5);
        servers_[0]->Kill();
        QThread::msleep(1000);
        servers_[0] = Server(0);
        QString restartError;
        if (!servers_[0]->Start(serverPorts_[0], restartError))
            std::fprintf(stderr, "cluster: %s\n", qPrintable(restartError));
    });
    std::printf("cluster: a server killed under load: %d requests tried again\n",
                CallsRetried() - retriedBefore);
    QVERIFY2(CallsRetried() > retriedBefore, "no request met the dead server");
    // Sent again, each end is the same run: no second entry.
    std::atomic<int> differ{0};
    Parallel(int(batch.players.size()), 16, [&](int i) {
        const BenchGame &game = games_[std::size_t(i) % games_.size()];
        const Reply again =
            CallThrough(nginx_.Port(), ClientSource(batch.base + i), &batch.players[std::size_t(i)],
                        "POST", batch.firstAnswers[std::size_t(i)], game.replay.toStdString());
        if (again.status != 200 ||
            Json(again.body).value("run").toString().toStdString() != batch.runIds[std::size_t(i)])
            ++differ;
    });
    QCOMPARE(differ.load(), 0);
    QCOMPARE(CountRuns("1 = 1") - before, 300);
    QVERIFY(AllDecided(batch, 60000));
    QVERIFY(verifier->Terminate());
    QCOMPARE(verifier->DecidedHere(), 300);
    CheckBoard(batch);
}

void ClusterTest::databaseRestartedUnderLoad() {
    QString error;
    auto verifier = Verifier("d", MORVANE_VERIFIER);
    QVERIFY2(verifier->Start(0, error), qPrintable(error));
    const int before = CountRuns("1 = 1");
    Batch batch;
    Prepare(batch, 300);
    std::atomic<bool> restarted{false};
    const int retriedBefore = CallsRetried();
    Finish(batch, [&] {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && CountRuns("1 = 1") - before < 60)
            QThread::msleep(5);
        QString restartError;
        restarted = postgres_.Restart(restartError);
        if (!restarted) std::fprintf(stderr, "cluster: %s\n", qPrintable(restartError));
    });
    QVERIFY(restarted);
    std::printf("cluster: PostgreSQL restarted under load: %d requests tried again\n",
                CallsRetried() - retriedBefore);
    QVERIFY2(CallsRetried() > retriedBefore, "no request met the restart");
    QCOMPARE(CountRuns("1 = 1") - before, 300);
    QVERIFY(AllDecided(batch, 60000));
    QVERIFY(verifier->Terminate());
    QCOMPARE(verifier->DecidedHere(), 300);
    CheckBoard(batch);
}

void ClusterTest::sqliteDiskFull() {
    // A small file system of the test's own (root may mount one), filled up under a server.
    const QString full = dir_.filePath("full");
    QDir().mkpath(full);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", full}) != 0)
        QSKIP("cannot mount a tmpfs here (not root?)");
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
        const auto registerPlayer = [&](const TestPlayer &player, int client) {
            return CallThrough(port, ClientSource(60000 + client), &player, "POST", "/v1/players",
                               "{\"name\": \"Full " + player.Key().substr(0, 12) + "\"}", 0)
                .status;
        };
        TestPlayer before;
        QCOMPARE(registerPlayer(before, 0), 201);
        QFile filler(full + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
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
        QCOMPARE(Request(port, "GET", "/healthz").status, 200);
        // Space back: the same players register now, none of them half there before.
        QVERIFY(QFile::remove(full + "/filler"));
        for (std::size_t i = 0; i < refused.size(); ++i)
            QCOMPARE(registerPlayer(refused[i], int(i) + 100), 201);
        QVERIFY(server.Terminate());
    }
}

QTEST_MAIN(ClusterTest)
#include "tst_server_cluster.moc"
