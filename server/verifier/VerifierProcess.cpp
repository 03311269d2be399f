/*
 * Has replays checked by a worker process that is kept from one replay to the next. Verify starts
 * a worker if none runs, sends the replay as a frame with its length in front over a socket pair,
 * and waits for one framed answer until a deadline set by the claimed seconds. When the exchange
 * fails, giveUp gathers how the worker ended and what it wrote to its error output, gets rid of it
 * and keeps the reason in lastFailure_; Verify then tries once more. The calls share one worker
 * and one channel without a lock, so they must come one at a time.
 */
#include "VerifierProcess.h"

#include "VerifierProtocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {
// The whole first frame must equal this, or start() counts the worker as failed.
const char *const kReady = "ready=1\n";

// Takes the directory from Linux's link to the running program, so /opt/a/server leads to /opt/a/
// plus the name. If the link cannot be read the bare name is left, which posix_spawn looks for in
// the current directory and not in PATH.
std::string besideThisProgram(const char *name) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, std::size_t(n)) : std::string();
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + name;
}

// Rounded up: poll waits whole milliseconds, and must not stop short of the deadline.
int msLeft(Clock::time_point deadline) {
    // A deadline already past gives 0, so poll looks once and returns. One ten minutes off gives
    // 60,000, and await goes round again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 60'000));
}

// Waits until fd is ready for `events` or the deadline passes; false when it passed or the
// other end is gone without data.
bool await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = msLeft(deadline);
        const int n = poll(&p, 1, left);
        // The time left is worked out anew in each round, so signals cannot stretch the wait.
        if (n < 0 && errno == EINTR) continue;
        // poll also reports a hang-up or an error nobody asked for; without the wanted bit, the
        // other end is gone. Data still unread sets POLLIN beside the hang-up, so a last answer is
        // not lost.
        if (n > 0) return (p.revents & events) != 0;
        if (n == 0 && left > 0) continue; // poll's wait is capped at a minute
        return false;
    }
}

bool sendAll(int fd, const char *data, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
        if (!await(fd, POLLOUT, deadline)) return false;
        // May take just a part, hence the loop. MSG_NOSIGNAL makes a dead worker show as an error
        // here and not as a SIGPIPE, which would by default end the server.
        const ssize_t put = send(fd, data, n, MSG_NOSIGNAL);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (put <= 0) return false;
        data += put;
        n -= std::size_t(put);
    }
    return true;
}

bool receiveAll(int fd, char *data, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
        if (!await(fd, POLLIN, deadline)) return false;
        const ssize_t got = recv(fd, data, n, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // 0 means the other end has closed: with bytes still missing that is a failure, not the
        // end of the data.
        if (got <= 0) return false;
        data += got;
        n -= std::size_t(got);
    }
    return true;
}

// One frame from the worker, at most kLargestAnswer bytes; empty optional-like false when
// it did not come in time, was too long or the worker is gone.
bool receiveFrame(int fd, std::string &body, Clock::time_point deadline, std::string &why) {
    unsigned char header[4];
    if (!receiveAll(fd, reinterpret_cast<char *>(header), 4, deadline)) {
        // receiveAll gives the same false for a passed deadline and a closed socket, so the clock
        // tells which it was.
        why = Clock::now() >= deadline ? "it did not answer in time" : "it stopped answering";
        return false;
    }
    const std::uint32_t size = FrameLength(header);
    // Checked before the memory is taken: four bytes of length could ask for nearly 4 GiB.
    if (size > kLargestAnswer) {
        why = "it answered with a frame of " + std::to_string(size) + " bytes";
        return false;
    }
    body.assign(size, '\0');
    if (!receiveAll(fd, body.data(), size, deadline)) {
        why = "its answer was cut short";
        return false;
    }
    return true;
}

// The CPU time a process has used so far, in seconds; -1 when it cannot be read.
double cpuSecondsOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    // After the name in parentheses (which may hold anything): state, then 10 fields, then
    // utime and stime.
    const char *at = std::strrchr(text, ')');
    unsigned long long user = 0, system = 0;
    if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                           &system) != 2)
        return -1;
    // Both times are in clock ticks: at 100 a second, 250 and 50 make 3 seconds.
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Takes the status as waitpid filled it in. The exit code and the signal number mean something
// just after their own WIF test, hence the order.
std::string describeEnd(int status) {
    if (WIFEXITED(status)) return "it exited with " + std::to_string(WEXITSTATUS(status));
    if (!WIFSIGNALED(status)) return "it ended";
    const int signal = WTERMSIG(status);
    std::string what = "it was killed by signal " + std::to_string(signal);
    if (signal == SIGSYS) what += " (a system call outside its sandbox)";
    if (signal == SIGXCPU) what += " (its CPU time ran out)";
    if (signal == SIGSEGV) what += " (a bad memory access)";
    return what;
}
} // namespace

// Has no default case, so a compiler can warn when a kind is added and not named here.
const char *VerdictKindName(Verdict::Kind kind) {
    switch (kind) {
    case Verdict::Verified:
        return "verified";
    case Verdict::Differs:
        return "differs";
    case Verdict::Unusable:
        return "unusable";
    case Verdict::CouldNotVerify:
        break;
    }
    return "could not verify";
}

// Starts no worker yet; the first Verify that needs one does.
VerifierProcess::VerifierProcess(Options options) : options_(std::move(options)) {
    if (options_.program.empty()) options_.program = besideThisProgram("morvane-verifier");
}

VerifierProcess::~VerifierProcess() {
    stop();
}

// To be called with no worker running, since it overwrites pid_ and both descriptors. True means
// the worker has also said it is ready, not just that it was spawned.
bool VerifierProcess::start() {
    int channel[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        lastFailure_ = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        lastFailure_ = std::string("no pipe: ") + std::strerror(errno);
        ::close(channel[0]);
        ::close(channel[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // One socket serves as the worker's input and output, and the pipe takes its error output. The
    // copies made here lose close-on-exec, so they survive into the worker while the originals do
    // not.
    posix_spawn_file_actions_adddup2(&actions, channel[1], 0);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // Whatever else the server has open (its sockets, its database) stays out of reach.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The worker takes signals as a fresh program: none blocked, none ignored (a server that
    // ignores SIGPIPE must not hand that on).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> arguments{options_.program, "--cpu-seconds",
                                       std::to_string(options_.cpuSecondsPerWorker)};
    arguments.insert(arguments.end(), options_.arguments.begin(), options_.arguments.end());
    // posix_spawn wants plain pointers. These point into `arguments`, which must not grow or go
    // away until the call is done; the same holds for envp and `environment`.
    std::vector<char *> argv;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A small environment of its own: the server's may hold secrets.
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8"};
    for (const char *name : {"LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, options_.program.c_str(), &actions, &attributes, argv.data(),
                               envp.data());
    // Next the server's copies of the worker's two ends are closed. With them open, the end of the
    // worker would not show on channel_ or errors_ as a closed other side.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(channel[1]);
    ::close(errors[1]);
    // posix_spawn returns its error and need not set errno, so rc is what strerror gets.
    if (rc != 0) {
        ::close(channel[0]);
        ::close(errors[0]);
        lastFailure_ = "cannot start " + options_.program + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    channel_ = channel[0];
    errors_ = errors[0];
    // Without this a send to a slow worker could block past the deadline, and giveUp's read could
    // hang on a worker that said nothing.
    fcntl(channel_, F_SETFL, fcntl(channel_, F_GETFL) | O_NONBLOCK);
    fcntl(errors_, F_SETFL, fcntl(errors_, F_GETFL) | O_NONBLOCK);
    ++started_;
    std::string body, why;
    // When the frame came whole but was not kReady, `why` is still empty; that is the case the
    // message below names itself.
    if (!receiveFrame(channel_, body, Clock::now() + options_.startDeadline, why) ||
        body != kReady) {
        giveUp("the worker did not start: " + (why.empty() ? "it said no ready" : why));
        return false;
    }
    return true;
}

// Can be called twice or with nothing running: a pid_ of 0 and descriptors of -1 are skipped.
// Waiting after the kill takes the dead worker out of the process table.
void VerifierProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
    for (int *fd : {&channel_, &errors_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

// `late` means the deadline has passed: the worker is then taken to be still busy and killed at
// once. Otherwise it gets up to 200 looks, a millisecond apart, to end by itself, so that its exit
// code or signal can be told.
void VerifierProcess::giveUp(const std::string &why, bool late) {
    std::string failure = why;
    if (pid_ > 0) {
        // How it ended, if it ended by itself (a worker whose socket closed may still be
        // on its way out): a worker that failed is killed either way.
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0;
             waited < (late ? 0 : 200) && (ended = waitpid(pid_, &status, WNOHANG)) == 0; ++waited)
            usleep(1000);
        if (ended == 0) {
            kill(pid_, SIGKILL);
            while ((ended = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
            }
            failure += "; it was killed";
        } else if (ended == pid_) {
            failure += "; " + describeEnd(status);
        }
        // It has been waited for, so its number may be given to another process; cleared, it keeps
        // stop() below from killing that one.
        pid_ = 0;
    }
    // Must come before stop(), which closes the pipe. Takes up to 511 bytes, and line ends become
    // spaces so the reason stays on one line.
    char said[512];
    const ssize_t n = errors_ >= 0 ? ::read(errors_, said, sizeof said - 1) : 0;
    if (n > 0) {
        std::string last(said, std::size_t(n));
        std::replace(last.begin(), last.end(), '\n', ' ');
        failure += "; it said: " + last;
    }
    stop();
    lastFailure_ = failure;
}

// The claim is clamped, so it cannot ask for an endless wait. With a base of 5 s, 20 ms a second
// and a maximum of 1000, a claim of 300 gives 11 s, one of 5000 gives 25 s and a negative one 5 s.
std::chrono::milliseconds VerifierProcess::Deadline(int claimedSeconds) const {
    const int seconds = std::clamp(claimedSeconds, 0, options_.maxClaimedSeconds);
    return options_.deadlineBase + std::chrono::duration_cast<std::chrono::milliseconds>(
                                       options_.deadlinePerSecond * seconds);
}

bool VerifierProcess::attempt(const std::string &replayBytes, int claimedSeconds,
                              Verdict &verdict) {
    // One deadline covers sending, checking and answering together. When this method returns
    // false, giveUp has run, so pid_ is 0 and the next try starts a new worker.
    const Clock::time_point deadline = Clock::now() + Deadline(claimedSeconds);
    const std::string header = FrameHeader(std::uint32_t(replayBytes.size()));
    if (!sendAll(channel_, header.data(), header.size(), deadline) ||
        !sendAll(channel_, replayBytes.data(), replayBytes.size(), deadline)) {
        giveUp("the worker did not take the replay", Clock::now() >= deadline);
        return false;
    }
    std::string body, why;
    if (!receiveFrame(channel_, body, deadline, why)) {
        giveUp("the worker failed: " + why, Clock::now() >= deadline);
        return false;
    }
    std::string problem;
    // An answer that cannot be read costs the worker its place too: what follows on the channel
    // might no longer be in step with the next request.
    if (!ParseAnswer(body, verdict, problem)) {
        giveUp("the worker answered nonsense: " + problem);
        return false;
    }
    return true;
}

Verdict VerifierProcess::Verify(const std::string &replayBytes, int claimedSeconds) {
    Verdict verdict;
    // Too large is a verdict on the replay itself, so it is given without a worker and without a
    // second try.
    if (replayBytes.size() > options_.largestReplay || replayBytes.size() > kLargestRequest) {
        verdict.kind = Verdict::Unusable;
        verdict.reason = "the replay cannot be used: it is larger than any replay";
        return verdict;
    }
    // A worker near the end of its CPU time makes way for a fresh one first.
    if (pid_ > 0) {
        const double used = cpuSecondsOf(pid_);
        const double job = std::chrono::duration<double>(Deadline(claimedSeconds)).count();
        // The job's deadline stands for the CPU time it may need. With a limit of 600, 580 used
        // and 25 to come, 605 reaches the limit and the worker is replaced. One whose time cannot
        // be read is replaced as well.
        if (used < 0 || used + job >= options_.cpuSecondsPerWorker) stop();
    }
    // A worker may have died since its last job, which says nothing about this replay, hence the
    // second try. A start that fails uses up a try too.
    for (int attempts = 0; attempts < 2; ++attempts) {
        if (pid_ == 0 && !start()) continue;
        if (attempt(replayBytes, claimedSeconds, verdict)) return verdict;
    }
    // Cleared because an answer that failed to parse may have left parts in it. The reason given
    // is that of the last failure.
    verdict = Verdict{};
    verdict.reason = "could not be verified: " + lastFailure_;
    return verdict;
}
