/*
 * Runs parec as a child process and gathers its samples on a thread, so that moments in the sound
 * can be worked out afterwards. Start makes the pipe, the child and the thread and returns once
 * sound data flows; run appends samples and notes for each read its arrival and the total so far.
 * Onset and FallsSilent turn those notes into times or sample numbers, under the same mutex that
 * run takes to append. Stop ends the child, then the thread, then the pipe, and the destructor
 * calls it too.
 */
#include "MonitorRecorder.h"

#include <QByteArray>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace std::chrono_literals;

namespace {
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
} // namespace

MonitorRecorder::MonitorRecorder(QString source) : source_(std::move(source)) {}

MonitorRecorder::~MonitorRecorder() {
    Stop();
}

bool MonitorRecorder::Start(QString *why) {
    int ends[2];
    // Close-on-exec keeps both ends out of the child, apart from the copy made below as its
    // standard output, which does not carry the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *why = "no pipe for parec";
        return false;
    }
    // Mono at the sink's rate, in pieces of a few milliseconds.
    const QByteArray device = "--device=" + source_.toLocal8Bit();
    const QByteArray rate = "--rate=" + QByteArray::number(kRate);
    const char *argv[] = {
        "parec",        device.constData(), "--raw", "--format=s16le", rate.constData(),
        "--channels=1", "--latency-msec=2", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = -1;
    const int failed =
        posix_spawnp(&child, "parec", &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy. Were this one left open, the read would never meet the end of
    // the pipe and Stop would wait forever for the thread.
    close(ends[1]);
    if (failed) {
        close(ends[0]);
        *why = "parec cannot be started (pulseaudio-utils)";
        return false;
    }
    child_ = child;
    pipe_ = ends[0];
    thread_ = std::thread([this] { run(); });
    for (auto waited = 0ms; waited < 5s; waited += 10ms) {
        {
            const std::lock_guard lock(mutex_);
            // More than 4410 samples, a tenth of a second, have to arrive within about 5 s.
            if (samples_.size() > kRate / 10) return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    Stop();
    *why = "parec records nothing from " + source_;
    return false;
}

void MonitorRecorder::Stop() {
    if (child_ > 0) {
        // The child goes first: its end closes the pipe's writing side, which brings the thread
        // out of its read so that it can be joined. A second call finds nothing left to do.
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
}

void MonitorRecorder::run() {
    pthread_setname_np(pthread_self(), "monitor-recorder");
    const double cpuAtStart = threadCpuSeconds();
    std::vector<std::int16_t> buffer(4096);
    for (;;) {
        const ssize_t n = read(pipe_, buffer.data(), buffer.size() * sizeof(std::int16_t));
        if (n <= 0) break;
        // Taken before the lock, so that waiting for a search to finish does not make the piece
        // look later than it was.
        const Clock::time_point now = Clock::now();
        const std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), buffer.begin(),
                        buffer.begin() + n / ssize_t(sizeof(std::int16_t)));
        // The end is a running total: two pieces of 441 samples have the ends 441 and 882.
        pieces_.push_back({now, samples_.size()});
    }
    // Set only as the thread ends, so the figure holds after Stop and is 0 before.
    cpuSeconds_ = threadCpuSeconds() - cpuAtStart;
}

std::optional<MonitorRecorder::Clock::time_point>
MonitorRecorder::Onset(Clock::time_point after, Clock::time_point before, double threshold) const {
    const std::lock_guard lock(mutex_);
    // Full scale is 32768, so a threshold of 0.01 gives a level of 327; the threshold has to be
    // below 1 to fit 16 bits.
    const auto level = std::int16_t(threshold * 32768);
    // The first piece that arrived after the moment: what it holds may have been played
    // before it, so the search starts where the piece before it ended.
    std::size_t piece = 0;
    while (piece < pieces_.size() && pieces_[piece].arrived < after)
        ++piece;
    std::size_t sample = piece > 0 ? pieces_[piece - 1].end : 0;
    for (; piece < pieces_.size() && pieces_[piece].arrived < before; ++piece) {
        for (; sample < pieces_[piece].end; ++sample) {
            if (std::abs(samples_[sample]) <= level) continue;
            // Played as many samples before the piece's last as it lies before it.
            const auto early = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(pieces_[piece].end - sample) / kRate));
            // With a piece ending at 1000 and the loud sample at 559, the 441 samples between are
            // 10 ms, taken off the arrival.
            return pieces_[piece].arrived - early;
        }
    }
    return std::nullopt;
}

bool MonitorRecorder::FallsSilent(Clock::time_point onset, std::chrono::milliseconds from,
                                  std::chrono::milliseconds to, double threshold) const {
    const std::lock_guard lock(mutex_);
    // The sample played at the onset, by the piece that arrived just after it.
    std::size_t piece = 0;
    while (piece < pieces_.size() && pieces_[piece].arrived < onset)
        ++piece;
    if (piece == pieces_.size()) return false;
    const auto before = std::chrono::duration<double>(pieces_[piece].arrived - onset).count();
    // A piece that arrived 5 ms after the onset is counted back by 220 samples, so an end of 1000
    // gives 780. The minimum keeps the unsigned difference from going below zero.
    const std::size_t at =
        pieces_[piece].end - std::min<std::size_t>(pieces_[piece].end, std::size_t(before * kRate));
    const std::size_t first = at + std::size_t(kRate * from.count() / 1000);
    const std::size_t last = std::min(samples_.size(), at + std::size_t(kRate * to.count() / 1000));
    const auto level = std::int16_t(threshold * 32768);
    std::size_t quiet = 0;
    for (std::size_t i = first; i < last; ++i) {
        // One louder sample starts the count again, so the quiet has to be unbroken for 88
        // samples, which is 2 ms at this rate.
        quiet = std::abs(samples_[i]) <= level ? quiet + 1 : 0;
        if (quiet >= std::size_t(kRate / 500)) return true;
    }
    return false;
}
