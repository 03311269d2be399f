// How fast the verifier's worker re-simulates, and how much memory it takes: records one real
// game (god mode from the start, off again and lost by leaving at its last moment), then has
// one worker verify it again and again, through the server's client.
//   verifier_bench [--seconds S] [--jobs N] [--save FILE]
// Prints the wall time of a job (median, 90th percentile, most), the claimed seconds per
// second of work, and the worker's memory from /proc: resident now and at most, address
// space now and at most, and its threads. --save keeps the game's replay in FILE.
#include "RecordedGame.h"
#include "TestSupport.h"
#include "VerifierProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
long statusKiB(pid_t pid, const char *field) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ')[0].toLong();
    return -1;
}

int argument(int argc, char **argv, const char *name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}
} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QuietPlatformNotices();
    const int seconds = argument(argc, argv, "--seconds", 30);
    const int jobs = argument(argc, argv, "--jobs", 300);
    RecordedGameOptions o;
    o.seed = 9;
    o.path = {{100, 100}, {140, 120}, {200, 200}, {260, 300}, {150, 400}, {100, 100}};
    o.stepMs = 1000;
    o.godModeAtStart = true;
    o.godModeOffAtMs = seconds * 1000 - 20;
    o.end = RecordedGameOptions::End::Leave;
    o.endAtMs = seconds * 1000;
    RecordedGameOutcome outcome;
    QElapsedTimer recording;
    recording.start();
    const QByteArray file = RecordGame(o, &outcome);
    const double recorded = double(recording.elapsed()) / 1000;

    VerifierProcess::Options options;
    options.program = MORVANE_VERIFIER;
    VerifierProcess verifier(options);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--save") == 0) {
            QFile saved(QString::fromLocal8Bit(argv[i + 1]));
            if (!saved.open(QIODevice::WriteOnly) || saved.write(file) != file.size()) return 1;
        }
    const std::string bytes = file.toStdString();
    std::vector<double> ms;
    for (int i = 0; i < jobs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const Verdict v = verifier.Verify(bytes, outcome.seconds);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (v.kind != Verdict::Verified) {
            std::fprintf(stderr, "verifier_bench: job %d: %s: %s\n", i, VerdictKindName(v.kind),
                         v.reason.c_str());
            return 1;
        }
        if (i == 0) std::printf("first job %.2f ms (the worker started before it)\n", ms[0]);
    }
    const pid_t pid = verifier.WorkerPid();
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("game: %d s, %d balls, %lld bytes, recorded in %.1f s; jobs=%d workers=%d\n",
                outcome.seconds, outcome.objects, qint64(file.size()), recorded, jobs,
                verifier.WorkersStarted());
    std::printf("job_ms median=%.3f p90=%.3f max=%.3f claimed_seconds_per_second=%.0f\n", median,
                ms[ms.size() * 9 / 10], ms.back(), outcome.seconds / (median / 1000));
    std::printf("worker_kib rss=%ld rss_most=%ld address_space=%ld address_space_most=%ld "
                "threads=%ld\n",
                statusKiB(pid, "VmRSS:"), statusKiB(pid, "VmHWM:"), statusKiB(pid, "VmSize:"),
                statusKiB(pid, "VmPeak:"), statusKiB(pid, "Threads:"));
    return 0;
}
