// Another copy of the game as far as the best times go, for the tests that need a second live
// process beside them. Three ways to run it:
//   best_times_writer SECONDS...
//     says "ready", reads the moment to start from its input (milliseconds since the epoch),
//     waits for it, then records the games of the seconds given one after the other, each
//     with a replay. Two of them started at the same moment record at the same time. Exits with 2
//     when a result did not rank, as each of them must. What the other copy kept it from writing at
//     once it writes in the background before it ends.
//   best_times_writer --hold MILLISECONDS
//     takes the store's lock as a copy of the game does, says "held", and lets go after that
//     long or when a line comes on its input, whichever is first; then says "released".
//   best_times_writer --hold-unfilled MILLISECONDS
//     the same, with a lock file as a copy has it between locking it and writing its process
//     into it, empty, and dated a minute back: a copy stopped right there.
//   best_times_writer --record SECONDS
//     records one game as a copy of the game does at a loss and says "recorded"; or, when the
//     result could not be written yet, says "waiting", and "saved" once it is written in the
//     background. Runs on until it is killed or a line or the end comes on its input.
//   best_times_writer --crash-after STEP SECONDS
//     records one game with its replay, and is killed as by a crash right after that step of
//     the write: replays-written or table-written. Exits with 4 when it never got there.
#include "BestTimes.h"
#include "StandInReplay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Calls `then` when a line or the end comes on the input.
void onInput(QCoreApplication &app, const std::function<void()> &then) {
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [input, then] {
        input->setEnabled(false);
        then();
    });
}

int race(QCoreApplication &app, int argc, char *argv[]) {
    say("ready");
    char line[32];
    if (!std::fgets(line, sizeof line, stdin)) return 3;
    const qint64 start = std::atoll(line);
    while (QDateTime::currentMSecsSinceEpoch() < start) {
    }
    for (int i = 1; i < argc; ++i) {
        const int seconds = std::atoi(argv[i]);
        const TReplay replay = StandInReplay(seconds, 5 + seconds / 5);
        if (BestTimes.Record(TBestTimes::Now(seconds, 5 + seconds / 5), &replay) == 0) {
            std::fprintf(stderr, "the %d seconds did not rank\n", seconds);
            return 2;
        }
    }
    // As a game plays on, results the other copy kept from the file go in the background.
    if (BestTimes.Unsaved()) {
        BestTimes.WhenChanged(&app, [&app] {
            if (!BestTimes.Unsaved()) app.quit();
        });
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        app.exec();
    }
    BestTimes.SaveBeforeExit();
    return 0;
}

// Holds the lock, by QLockFile or as a stopped copy would, until its time is up or told.
int hold(QCoreApplication &app, int milliseconds, bool unfilled) {
    QDir().mkpath(TBestTimes::Folder());
    const QString path = TBestTimes::FilePath() + ".lock";
    QLockFile lock(path);
    int fd = -1;
    if (unfilled) {
        const QByteArray name = QFile::encodeName(path);
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const timespec minuteAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::futimens(fd, minuteAgo) != 0) return 3;
    } else if (!lock.tryLock(10000)) {
        return 3;
    }
    say("held");
    const auto release = [&] {
        if (unfilled) {
            ::unlink(QFile::encodeName(path).constData());
            ::close(fd);
        } else {
            lock.unlock();
        }
        say("released");
        app.quit();
    };
    QTimer::singleShot(milliseconds, &app, release);
    onInput(app, release);
    return app.exec();
}

int crashAfter(const char *step, int seconds) {
    const StoreTesting::Step at = std::strcmp(step, "replays-written") == 0
                                      ? StoreTesting::Step::ReplaysWritten
                                      : StoreTesting::Step::TableWritten;
    StoreTesting::AfterStep = [at](StoreTesting::Step done) {
        if (done == at) std::raise(SIGKILL);
    };
    const TReplay replay = StandInReplay(seconds, 5 + seconds / 5);
    BestTimes.Record(TBestTimes::Now(seconds, 5 + seconds / 5), &replay);
    return 4;
}

int record(QCoreApplication &app, int seconds) {
    BestTimes.Record(TBestTimes::Now(seconds, 5 + seconds / 5));
    if (BestTimes.Unsaved()) {
        say("waiting");
        BestTimes.WhenChanged(&app, [] {
            if (!BestTimes.Unsaved()) say("saved");
        });
    } else {
        say("recorded");
    }
    onInput(app, [&app] { app.quit(); });
    return app.exec();
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return hold(app, std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--hold-unfilled") == 0)
        return hold(app, std::atoi(argv[2]), true);
    if (argc == 3 && std::strcmp(argv[1], "--record") == 0) return record(app, std::atoi(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--crash-after") == 0)
        return crashAfter(argv[2], std::atoi(argv[3]));
    return race(app, argc, argv);
}
