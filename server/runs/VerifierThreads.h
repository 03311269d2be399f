#pragma once

#include "RunVerifier.h"
#include "store/Store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Threads, each with its own verifier, taking queued runs from the database under a lease.
// A run received here wakes them; runs received by other servers, and leases that ran out, are
// found by looking again every `pollInterval`.
//
// No long run holds up a short one. A run is long from `longRunSeconds` claimed seconds on. The
// first thread takes short runs only; the others take any run; with one thread asked for, one
// more is started that takes long runs only. So however many long runs are queued, one thread
// is always verifying short runs, and a short run waits only for the short runs before it,
// each bounded by the worker's deadline for its claimed length (a replay that plays on longer
// than it claims is killed). Within a lane the queue is ordered by arrival delayed by claimed
// length (see Store::Claim): the short go first, and a long run is passed only by runs that
// came less than its own delay after it, so it is taken in bounded time. A job is one replay
// from start to end: a long run is never stopped half-way for a short one.
class VerifierThreads {
  public:
    struct Options {
        int threads = 2; // as asked for: one more is started when this is 1
        // About 7 s of verifying on the machine the worker's deadlines were measured on.
        int longRunSeconds = 600;
        std::chrono::milliseconds lease{15 * 60 * 1000};
        std::chrono::milliseconds pollInterval{1000};
        // When a verifier could not tell, the run waits this long before it is tried again.
        std::chrono::milliseconds retryDelay{30 * 1000};
        // Told of each run decided here, with the time its verification took (for /metrics).
        std::function<void(const RunDecision &, std::chrono::duration<double>)> decided;
    };
    using VerifierFactory = std::function<std::unique_ptr<RunVerifier>()>;

    VerifierThreads(Database &database, Clock clock, VerifierFactory factory, Options options);
    ~VerifierThreads(); // stops: the run being verified keeps its lease and is taken again later
    VerifierThreads(const VerifierThreads &) = delete;
    VerifierThreads &operator=(const VerifierThreads &) = delete;

    void Wake();
    // For a server that is stopping: no more runs are taken, and those being verified are
    // given back to the queue at once, untried, for the next start or another server. Gives
    // how many. The threads may then still be verifying: the process is to end without them.
    int Abandon();
    // Runs decided by this process so far.
    int Decided() const { return decided_; }

  private:
    void Work(std::unique_ptr<RunVerifier> verifier, Store::Lane lane);

    Database &database_;
    Clock clock_;
    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::uint64_t wakes_ = 0;
    std::atomic<int> decided_{0};
    std::vector<std::thread> threads_;
    std::vector<std::pair<std::string, std::string>> held_; // run and lease being verified
};
