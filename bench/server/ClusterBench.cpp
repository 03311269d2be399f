/*
 * Measures a small cluster on a fresh PostgreSQL in three parts that share one database. First it
 * times how fast 1, 2 and 4 verifier processes drain a queue filled beforehand, then it loads the
 * board page through nginx and straight, and last it kills a verifier that holds a run and times
 * the takeover. The order matters, because the count of decided runs is carried from the first
 * part into the last. The first failure ends the whole benchmark.
 */
#include "ClusterBench.h"

#include "BenchProcesses.h"
#include "ClusterLoad.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// The condition is pasted into the SQL as it stands, so it must be a fixed text from this code.
// Without a row the result is -1, which is below any count waited for.
int CountRuns(Database &database, const QString &condition) {
    int count = -1;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT COUNT(*) FROM runs WHERE " + condition);
        if (query.next()) count = query.value(0).toInt();
    });
    return count;
}

// Waits until `want` runs are decided; false after `timeoutMs`.
bool Decided(Database &database, int want, int timeoutMs) {
    // `want` is compared with all decided runs in the database, not those of one round, so callers
    // pass a running total. The 5 ms pause is also about the finest step of the times measured
    // with it.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (CountRuns(database, "state NOT IN ('queued', 'awaiting-replay')") >= want) return true;
        QThread::msleep(5);
    }
    return false;
}

// `runs` runs ended through the proxy and left queued: the requests that failed.
int QueueRuns(ClusterLoad &load, int runs) {
    // When the preparation fails for some runs, nothing is finished and their number is returned;
    // callers take anything but 0 as the end of the benchmark.
    ClusterBatch batch;
    const int failed = load.Prepare(batch, runs);
    return failed > 0 ? failed : load.Finish(batch);
}

} // namespace

bool ClusterBench(const QString &server, const QString &verifier, const QString &site, int seconds,
                  bool quick) {
    // Locals are destroyed in reverse order, so nginx and the servers go before PostgreSQL, and
    // the folder with their logs goes last.
    QTemporaryDir dir;
    PostgresInstance postgres;
    QString error;
    const auto fail = [&](const QString &why) {
        std::fprintf(stderr, "server-bench: %s\n", qPrintable(why));
        return false;
    };
    if (!postgres.Start(error)) return fail(error);
    const QString url = postgres.NewDatabaseUrl();
    Database database(*ParseDatabaseUrl(url, error));
    database.Open();
    const std::vector<BenchGame> games = RecordBenchGames(20, 10);
    int ports[2] = {FreeLoopbackPort(), FreeLoopbackPort()};
    std::vector<std::unique_ptr<ClusterProcess>> servers;
    // With no verifiers of their own the servers only take runs in, so the rates below belong to
    // the separate verifier processes.
    for (int i = 0; i < 2; ++i) {
        servers.push_back(std::make_unique<ClusterProcess>(
            server,
            QStringList{"--listen", QString("127.0.0.1:%1").arg(ports[i]), "--database", url,
                        "--verifiers", "0", "--trusted-proxy", "127.0.0.2"},
            dir.filePath(QString("server-%1.log").arg(i))));
        if (!servers.back()->Start(ports[i], error)) return fail(error);
    }
    ClusterNginx nginx;
    QDir().mkpath(dir.filePath("nginx"));
    if (!nginx.Start(site, dir.filePath("nginx"), {ports[0], ports[1]}, error)) return fail(error);
    std::printf("== cluster on PostgreSQL: 2 servers (--verifiers 0) behind nginx, "
                "verifier-only processes of 1 thread each; games of %d s\n",
                games.front().seconds);

    ClusterLoad load(database, games, nginx.Address(), ClientSource);
    const int runs = quick ? 400 : 2000;
    int decided = 0;
    double single = 0;
    for (const int verifiers : {1, 2, 4}) {
        // The queue is filled before any verifier of this round exists, so sending the runs is not
        // part of the time.
        if (const int failed = QueueRuns(load, runs))
            return fail(QString("%1 runs were not taken").arg(failed));
        std::vector<std::unique_ptr<ClusterProcess>> workers;
        QElapsedTimer clock;
        // Started before the processes are, so their start-up counts in the rate.
        clock.start();
        for (int v = 0; v < verifiers; ++v) {
            workers.push_back(std::make_unique<ClusterProcess>(
                server,
                QStringList{"--verifier-only", "--database", url, "--verifiers", "1",
                            "--verifier-program", verifier},
                dir.filePath(QString("verifier-%1-%2.log").arg(verifiers).arg(v))));
            if (!workers.back()->Start(0, error)) return fail(error);
        }
        // In a quick run the totals waited for are 400, 800 and 1200.
        decided += runs;
        if (!Decided(database, decided, 300000)) return fail("runs left undecided after 300 s");
        const double rate = runs / (double(clock.nsecsElapsed()) / 1e9);
        // The list must begin with 1: later rounds divide by this rate. At 500 runs/s for one and
        // 900 for two, the second line shows x1.80.
        if (verifiers == 1) single = rate;
        std::printf("verifier processes=%d  %d queued runs verified at %.0f runs/s  (x%.2f of 1)\n",
                    verifiers, runs, rate, rate / single);
        // This round's verifiers must be gone before the next round queues its runs, or they would
        // drain them ahead of the clock.
        for (auto &worker : workers)
            worker->Terminate();
    }

    // The same load goes both ways, 64 connections on 4 threads, so the difference between the two
    // lines is what the proxy costs.
    for (const auto &[what, port] :
         {std::pair{"through nginx", nginx.Port()}, std::pair{"one server straight", ports[0]}}) {
        const auto figures =
            RunWrk(QString("http://127.0.0.1:%1/v1/boards/all").arg(port), 64, 4, seconds, error);
        if (!figures) return fail(error);
        std::printf("board reads %-20s %8.0f requests/s  p50 %.2f ms  p99 %.2f ms  errors %ld\n",
                    what, figures->requestsPerSecond, figures->p50Ms, figures->p99Ms,
                    figures->errors);
    }

    // kill -9 of a verifier whose worker never answers, holding a run under a 5 s lease.
    QFile stuck(dir.filePath("stuck-verifier"));
    stuck.open(QIODevice::WriteOnly);
    // The sleep outlasts the 5 s lease, and exec puts it in the shell's place, so no second
    // process is left between it and the verifier.
    stuck.write("#!/bin/sh\nexec sleep 30\n");
    stuck.close();
    stuck.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ClusterProcess victim(server,
                          {"--verifier-only", "--database", url, "--verifiers", "1", "--lease", "5",
                           "--verifier-program", stuck.fileName()},
                          dir.filePath("victim.log"));
    // The victim is the only verifier alive when the run is queued, so it is the one to claim it.
    if (!victim.Start(0, error)) return fail(error);
    if (QueueRuns(load, 1)) return fail("the run was not taken");
    QDeadlineTimer held(15000);
    // A lease token on a run shows that it has been claimed. The survivor is started only after
    // this wait, so that it does not take the run first.
    while (!held.hasExpired() && CountRuns(database, "lease_token IS NOT NULL") < 1)
        QThread::msleep(5);
    ClusterProcess survivor(server,
                            {"--verifier-only", "--database", url, "--verifiers", "1", "--lease",
                             "5", "--verifier-program", verifier},
                            dir.filePath("survivor.log"));
    if (!survivor.Start(0, error)) return fail(error);
    QThread::msleep(1000); // the survivor is ready and polling
    // Started once the survivor is up, so that the time leaves out its start-up.
    QElapsedTimer clock;
    clock.start();
    victim.Kill();
    // One more than the total of the rounds above: the held run itself.
    if (!Decided(database, decided + 1, 60000)) return fail("the held run was never verified");
    std::printf("kill -9 of a verifier in its job -> the run verified by another: %.2f s "
                "(lease 5 s, polling every 1 s)\n",
                double(clock.nsecsElapsed()) / 1e9);
    survivor.Terminate();
    return true;
}
