#pragma once

// The server's side of replay verification: one sandboxed morvane-verifier worker, fed one
// replay at a time over its standard input and output (the framing is described in
// VerifierProtocol.h). No Qt here: the server calls it from plain threads, one instance per
// thread, and it blocks.

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct Verdict {
    enum Kind {
        Verified,       // re-simulated: every second's hash and the result are the replay's
        Differs,        // re-simulated, and it parts from the replay (or was never played live)
        Unusable,       // cannot be parsed: damaged, a newer layout, other rules
        CouldNotVerify, // the worker failed on it twice (crash, deadline, nonsense)
    };
    Kind kind = CouldNotVerify;
    std::string reason; // English, one line, for people; empty when Verified
    // Differs: the first clock second that is not the replay's (0 when not known).
    int divergedAt = 0;
    // What the replay claims (set whenever the replay could be parsed):
    bool parsed = false;
    std::uint64_t seed = 0;
    std::string rules; // e.g. "morvane-1"
    std::string gameVersion;
    bool godModeEver = false; // on at the start, or switched on at any moment of the game
    bool lost = false;        // ended by a loss, not by closing the playground
    int seconds = 0, objects = 0;
    std::uint64_t ticks = 0;
    std::int64_t gameMs = 0; // the game's length in game-time milliseconds
};

const char *VerdictKindName(Verdict::Kind kind);

class VerifierProcess { // one sandboxed worker; one instance per verifier thread
  public:
    struct Options {
        // Path of morvane-verifier; empty: next to the running executable.
        std::string program;
        // A job may take base + claimed seconds × perSecond of wall time before the worker
        // is killed; claimed seconds are capped at maxClaimedSeconds for the deadline. A game
        // with the table of balls full (3001, from 15,000 s on) re-simulates at about 11 ms
        // per second of play on one core of the machine it was measured on; a 30-second game
        // takes about 1 ms. The factor leaves room for a machine several times slower.
        std::chrono::milliseconds deadlineBase{2000};
        std::chrono::microseconds deadlinePerSecond{50'000};
        int maxClaimedSeconds = 24 * 3600;
        // The worker's CPU time over its whole life (its RLIMIT_CPU, a backstop behind the
        // deadlines): a worker that could not finish the next job within it is replaced
        // before the job.
        int cpuSecondsPerWorker = 4 * 3600;
        // How long a fresh worker may take to start and warm up.
        std::chrono::milliseconds startDeadline{15000};
        // Replays larger than this are refused without a worker (the game's own bound).
        std::size_t largestReplay = 64 * 1024 * 1024;
        // Extra arguments for the worker (tests use them).
        std::vector<std::string> arguments;
    };
    explicit VerifierProcess(Options options);
    ~VerifierProcess(); // ends the worker
    VerifierProcess(const VerifierProcess &) = delete;
    VerifierProcess &operator=(const VerifierProcess &) = delete;

    // Blocking. Starts the worker on first use; a worker that crashes, hangs past its
    // deadline or answers nonsense is killed and replaced, and the job tried once more on the
    // new one; a second failure gives CouldNotVerify ("could not be verified"), never Verified.
    Verdict Verify(const std::string &replayBytes, int claimedSeconds);

    // How long a job of that many claimed seconds may take.
    std::chrono::milliseconds Deadline(int claimedSeconds) const;

    // The worker's process id (0 when none runs), and how many workers were started so far.
    pid_t WorkerPid() const { return pid_; }
    int WorkersStarted() const { return started_; }
    // Why the last worker was given up, for the log ("killed by signal 31", ...).
    const std::string &LastFailure() const { return lastFailure_; }

  private:
    bool start();
    void stop(); // kills the worker, if any, and closes its descriptors
    // One attempt on the running worker: true with the answer, false when the worker failed.
    bool attempt(const std::string &replayBytes, int claimedSeconds, Verdict &verdict);
    // Ends the worker that failed, noting why; `late`: it overran its deadline, and is
    // killed at once.
    void giveUp(const std::string &why, bool late = false);

    Options options_;
    pid_t pid_ = 0;
    int channel_ = -1; // the worker's standard input and output, one socket
    int errors_ = -1;  // its standard error
    int started_ = 0;
    std::string lastFailure_;
};
