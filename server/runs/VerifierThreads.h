#pragma once

#include "RunVerifier.h"
#include "store/Store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// N threads, each with its own verifier, taking queued runs from the database under a lease.
// A run received here wakes them; runs received by other servers, and leases that ran out, are
// found by looking again every `pollInterval`.
class VerifierThreads {
  public:
    struct Options {
        int threads = 2;
        std::chrono::milliseconds lease{15 * 60 * 1000};
        std::chrono::milliseconds pollInterval{1000};
        // When a verifier could not tell, the run waits this long before it is tried again.
        std::chrono::milliseconds retryDelay{30 * 1000};
    };
    using VerifierFactory = std::function<std::unique_ptr<RunVerifier>()>;

    VerifierThreads(Database &database, Clock clock, VerifierFactory factory, Options options);
    ~VerifierThreads(); // stops: the run being verified keeps its lease and is taken again later
    VerifierThreads(const VerifierThreads &) = delete;
    VerifierThreads &operator=(const VerifierThreads &) = delete;

    void Wake();
    // Runs decided by this process so far.
    int Decided() const { return decided_; }

  private:
    void Work(std::unique_ptr<RunVerifier> verifier);

    Database &database_;
    Clock clock_;
    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::uint64_t wakes_ = 0;
    std::atomic<int> decided_{0};
    std::vector<std::thread> threads_;
};
