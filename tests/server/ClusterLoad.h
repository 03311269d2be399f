#pragma once

#include "ClusterProcesses.h"
#include "RunLoad.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs sent through the proxy of a world table spread over processes, the way the cluster
// suites load it: players registered, tickets issued and started, the recorded games' ends
// with their replays; then each run looked for in the database and on the board.

struct ClusterBatch {
    std::vector<TestPlayer> players;
    std::vector<std::string> tickets, runIds, ends; // ends: each run's end's target
    int base = 0;                                   // the first client address's index
};

class ClusterLoad {
  public:
    // `source(i)`: the i-th client's own address, so the limits per address hold apart.
    ClusterLoad(Database &database, const std::vector<BenchGame> &games, Endpoint proxy,
                std::function<std::uint32_t(int)> source);

    // `work(i)` for i in [0, count) over `clients` threads.
    static void Parallel(int count, int clients, const std::function<void(int)> &work);

    // Players registered, tickets issued and started, made ready for the recorded games:
    // the requests that failed (0 when all went through).
    int Prepare(ClusterBatch &batch, int runs);
    // The ends sent with their replays; `during` runs beside them on this thread, from the
    // first end on. The ends that failed.
    int Finish(ClusterBatch &batch, const std::function<void()> &during = {});
    // Each end sent again: those not answered with their same run.
    int SendEndsAgain(const ClusterBatch &batch);
    bool AllDecided(const ClusterBatch &batch, int timeoutMs);
    // Each run of the batch on the board, its player's name there exactly once: what is
    // wrong, empty when nothing.
    QString CheckBoard(const ClusterBatch &batch);
    // Tried again across a restart of PostgreSQL or a cut: -1 when it never answered.
    int CountRuns(const QString &condition);
    // The batch's runs, as an SQL condition.
    static QString Mine(const ClusterBatch &batch);

  private:
    Database &database_;
    const std::vector<BenchGame> &games_;
    Endpoint proxy_;
    std::function<std::uint32_t(int)> source_;
    int nextClient_ = 0;
};

// The big batch of `runs` through the proxy while `first` and `second` verify: each run
// verified once, by one of them, and on the board once; the times printed after `label`.
// Checks with QTest's macros: the first failure ends it.
void EveryRunVerifiedOnce(ClusterLoad &load, ClusterProcess &first, ClusterProcess &second,
                          int runs, const char *label);
