#include "VerifierThreads.h"

#include <cstdio>

VerifierThreads::VerifierThreads(Database &database, Clock clock, VerifierFactory factory,
                                 Options options)
    : database_(database), clock_(std::move(clock)), options_(options) {
    if (options_.threads <= 0) return;
    const Store::Lane shortRuns{0, options_.longRunSeconds};
    const Store::Lane longRuns{options_.longRunSeconds};
    const Store::Lane anyRun{};
    std::vector<Store::Lane> lanes{shortRuns};
    if (options_.threads == 1)
        lanes.push_back(longRuns);
    else
        lanes.insert(lanes.end(), options_.threads - 1, anyRun);
    for (const Store::Lane &lane : lanes)
        threads_.emplace_back(&VerifierThreads::Work, this, factory(), lane);
}

VerifierThreads::~VerifierThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
}

int VerifierThreads::Abandon() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    Store store(database_, clock_);
    int given = 0;
    for (const auto &[run, lease] : held_) {
        try {
            given += store.Release(run, lease) ? 1 : 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "morvane-server: run %s stays leased: %s\n", run.c_str(),
                         error.what());
        }
    }
    held_.clear();
    return given;
}

void VerifierThreads::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_all();
}

void VerifierThreads::Work(std::unique_ptr<RunVerifier> verifier, Store::Lane lane) {
    Store store(database_, clock_);
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            seen = wakes_;
        }
        std::optional<Store::Job> job;
        try {
            job = store.Claim(options_.lease.count(), lane);
            if (job) {
                {
                    std::lock_guard lock(mutex_);
                    if (stopping_) {
                        store.Release(job->runId, job->leaseToken);
                        return;
                    }
                    held_.emplace_back(job->runId, job->leaseToken);
                }
                const std::string replay(job->replay.constData(), job->replay.size());
                const auto started = std::chrono::steady_clock::now();
                const Verdict verdict = verifier->Verify(replay, job->facts.seconds);
                const std::chrono::duration<double> took =
                    std::chrono::steady_clock::now() - started;
                {
                    std::lock_guard lock(mutex_);
                    std::erase(held_, std::pair(job->runId, job->leaseToken));
                }
                const RunDecision decision = DecideRun(job->facts, verdict, job->attempts);
                if (store.Finish(*job, decision, options_.retryDelay.count())) {
                    if (!decision.retry) ++decided_;
                    if (options_.decided) options_.decided(decision, took);
                } else {
                    std::fprintf(stderr,
                                 "morvane-server: run %s took longer than its lease; another "
                                 "verifier has it\n",
                                 job->runId.c_str());
                }
            }
        } catch (const std::exception &error) {
            std::fprintf(stderr, "morvane-server: verifier thread: %s\n", error.what());
            job.reset();
        }
        if (job) continue; // there may be more
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, options_.pollInterval, [&] { return stopping_ || wakes_ != seen; });
    }
}
