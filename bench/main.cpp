// How well the game keeps its balls on time: opens a real playground on the current Qt
// platform, brings a game up to N balls through the game's own classes, runs the event
// loop for S seconds and prints what that cost, as one line last:
//   balls=N seconds=S ticks=T ideal=I tick_ratio=T/I cpu_per_s=C frames_per_s=F rss_mb=M
// With --menu it measures the menu window at rest instead (with --world-away, taking part in
// the world table of a server that is away: a loopback port nothing listens on). With --latency it
// moves the pointer about a thousand times a second through the X server and times how long each
// move takes to show the marker at the new place:
//   balls=N moves=M latency_p50_ms= latency_p90_ms= latency_p99_ms= cpu_per_s=
// With --resim it records a game of N balls in virtual time and times its re-simulation
// without drawing; with --size, a minute of play with the pointer moving every millisecond,
// and the size of its replay; with --recording, the CPU of a live game with the pointer
// moving about a thousand times a second, recording and not, in alternate stretches:
//   balls=N simulated_seconds=S speed=X speed_cpu=Y ns_per_tick=B
//   balls=N minutes=M moves=V replay_bytes=R bytes_per_minute=R/M
//   balls=N moves_per_s=V cpu_recording=C cpu_not_recording=D stretches=K
// With --sound the game plays through the default sound device, an effect every second (the
// menu: one effect before it is measured).
// With --sound-latency it asks for an effect three or four times a second and times each
// from the asking until the sound server plays it, recorded from the monitor of its sink:
//   balls=N effects=E heard=H dropped=D dropouts=G sound_latency_p50_ms= p90 p99 max cpu_per_s=
// With --startup it starts the program itself R times and times each start until its menu
// is on the screen:
//   startup runs=R startup_p50_ms= startup_mean_ms= startup_min_ms= startup_max_ms=
// With --loss-pause CASE it times the pause of the interface when a game is lost, with what
// CASE leaves beside the best-times file (LossPause.h).
#include "Application.h"
#include "Effects.h"
#include "GameState.h"
#include "LatencyProbe.h"
#include "LossPause.h"
#include "MonitorRecorder.h"
#include "Mouse.h"
#include "OpenAlSound.h"
#include "Outside.h"
#include "ProcessStats.h"
#include "Replay.h"
#include "Resimulation.h"
#include "StartupProbe.h"
#include "WaveFile.h"
#include "WorldTable.h"
#include "uMain.h"
#include "uMenue.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

// Under callgrind only the measured seconds are counted: the counts start at zero with
// them and are written out as a dump named "measured" at their end.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {
constexpr int kTicksPerSecond = 50;    // a ball ticks every 20 ms
constexpr double kWarmUpSeconds = 1.0; // lets the first frames and catch-up ticks pass unmeasured

struct Options {
    int balls = 5;
    double seconds = 10;
    bool god = false;
    bool colours = false;
    bool menu = false;
    bool worldAway = false;
    bool latency = false;
    bool resim = false;
    bool size = false;
    bool recording = false;
    bool sound = false;
    bool soundLatency = false;
    QString monitor;
    bool startup = false;
    int runs = 20;
    QString program;
    QStringList programArguments;
    QString lossPause;
};

Options parseOptions() {
    QCommandLineParser parser;
    parser.setApplicationDescription("Measures ball ticks, CPU, frames and memory of a game.");
    parser.addHelpOption();
    const QCommandLineOption balls("balls", "Balls in the game (5 to 3001).", "N", "5");
    const QCommandLineOption seconds("seconds", "Seconds measured.", "S", "10");
    const QCommandLineOption god("god", "God mode on: nothing ends the game.");
    const QCommandLineOption colours("colours", "Random colours on.");
    const QCommandLineOption menu("menu", "Measure the menu window at rest instead.");
    const QCommandLineOption worldAway(
        "world-away", "Take part in the world table of a server that is away (--menu).");
    const QCommandLineOption latency(
        "latency", "Time how long the marker takes to follow the moving pointer (X11; god mode).");
    const QCommandLineOption resim("resim",
                                   "Time a re-simulation of a recorded game without drawing.");
    const QCommandLineOption size("size", "Measure a replay of a minute of a moving pointer.");
    const QCommandLineOption recording(
        "recording", "Weigh what recording costs, the pointer moving (X11; god mode).");
    const QCommandLineOption sound("sound",
                                   "Play through the default sound device, an effect a second.");
    const QCommandLineOption soundLatency(
        "sound-latency", "Time the effects from the asking to the sound server's output.");
    const QCommandLineOption monitor("monitor", "The monitor source to record (--sound-latency).",
                                     "SOURCE", "@DEFAULT_MONITOR@");
    const QCommandLineOption startup("startup", "Time the program's start up to its menu (X11).");
    const QCommandLineOption runs("runs", "Starts timed (--startup).", "R", "20");
    const QCommandLineOption program("program", "The program started (--startup).", "PATH",
                                     MORVANE_BINARY);
    const QCommandLineOption lossPause(
        "loss-pause",
        "Time the pause when a game is lost, with CASE beside the best times: no-lock, "
        "empty-lock, dead-lock, live-lock or damaged-empty-lock; or, taking part in the world "
        "table, world-away (nothing listens) or world-silent (it never answers).",
        "CASE");
    parser.addOptions({balls, seconds, god, colours, menu, worldAway, latency, sound, soundLatency,
                       monitor, startup, runs, program, lossPause, resim, size, recording});
    parser.addPositionalArgument("arguments", "The program's arguments (--startup), after --.");
    parser.process(*qApp);

    Options o;
    bool ok = true, okSeconds = true;
    o.balls = parser.value(balls).toInt(&ok);
    o.seconds = parser.value(seconds).toDouble(&okSeconds);
    o.god = parser.isSet(god);
    o.colours = parser.isSet(colours);
    o.menu = parser.isSet(menu);
    o.worldAway = parser.isSet(worldAway);
    o.latency = parser.isSet(latency);
    o.sound = parser.isSet(sound);
    o.soundLatency = parser.isSet(soundLatency);
    o.monitor = parser.value(monitor);
    o.startup = parser.isSet(startup);
    o.runs = parser.value(runs).toInt();
    o.program = parser.value(program);
    o.programArguments = parser.positionalArguments();
    o.lossPause = parser.value(lossPause);
    o.resim = parser.isSet(resim);
    o.size = parser.isSet(size);
    o.recording = parser.isSet(recording);
    o.god = o.god || o.latency || o.soundLatency || o.recording; // the pointer crosses the balls
    if (!ok || o.balls < 5 || o.balls > TGameState::Capacity || !okSeconds || o.seconds <= 0) {
        std::fprintf(stderr, "morvane-bench: --balls takes 5 to %d, --seconds a positive number\n",
                     TGameState::Capacity);
        std::exit(2);
    }
    return o;
}

void waitUntilExposed(QWidget *window) {
    QTimer wake; // each wait for events ends after this long at the latest
    wake.start(50);
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (waited.elapsed() > 5000) {
            std::fprintf(stderr, "morvane-bench: the window was never shown\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Runs the real event loop for the given time, or until something quits it sooner.
void runEventLoop(double seconds) {
    QTimer stop;
    stop.setSingleShot(true);
    stop.setTimerType(Qt::PreciseTimer); // a coarse timer may end a run 5% early or late
    QObject::connect(&stop, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
    stop.start(int(seconds * 1000));
    QApplication::exec();
}

// What the measured seconds cost: CPU seconds, wall seconds and the frames the form showed.
struct Costs {
    double cpu = 0;
    double wall = 0;
    long frames = 0;
    double cpuPerSecond() const { return cpu / wall; }
    double framesPerSecond() const { return double(frames) / wall; }
};

// Lets the first frames and catch-up ticks pass unmeasured, then runs the event loop for the
// measured seconds, between begin and end, which callgrind alone counts.
Costs measure(const Options &o, const TForm *form, const std::function<void()> &begin = {},
              const std::function<void()> &end = {}) {
    runEventLoop(kWarmUpSeconds);
    if (begin) begin();
    CALLGRIND_ZERO_STATS;
    QElapsedTimer clock;
    clock.start();
    const double cpu = CpuSeconds();
    const long frames = form->FramesPresented();
    if (form->isVisible()) runEventLoop(o.seconds);
    Costs costs{CpuSeconds() - cpu, double(clock.nsecsElapsed()) / 1e9,
                form->FramesPresented() - frames};
    CALLGRIND_DUMP_STATS_AT("measured");
    if (end) end();
    return costs;
}

// Without god mode a touch ends the game: the loss message is dismissed at once and
// the closing playground ends the run.
class LossWatcher : public QObject {
  public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                QTimer::singleShot(0, box, &QMessageBox::accept);
        return false;
    }
};

// A game of N balls under way in a shown playground, the pointer parked in its middle.
TForm1 *startGame(const Options &o) {
    auto *form = new TForm1(nullptr);
    GameState.Form1 = form;
    form->show();
    waitUntilExposed(form);
    const QPoint centre =
        form->mapToGlobal(QPoint(form->ClientWidth() / 2, form->ClientHeight() / 2));
    Mouse.SetCursorPos({centre.x(), centre.y()});
    GameState.GodMode = o.god;
    GameState.RandomColours = o.colours;

    static LossWatcher lossWatcher; // for the whole run
    if (!o.god) qApp->installEventFilter(&lossWatcher);
    QObject::connect(form, &TForm::Closed, qApp, [] { QCoreApplication::exit(0); });

    // A game starts, and its clock adds the balls as it would over the seconds needed.
    form->NewGame();
    while (GameState.BallCount < o.balls)
        form->Zeit->Tick();
    return form;
}

// The game's sound through the default device, as the program plays it.
TOpenAlSound *openSound() {
    auto output = std::make_unique<TOpenAlSound>(GameEffects());
    TOpenAlSound *sound = output.get();
    Sound.SetOutput(std::move(output));
    Sound.Prepare();
    if (!sound->Settle()) {
        std::fprintf(stderr, "morvane-bench: no sound device could be opened\n");
        std::exit(2);
    }
    return sound;
}

int measureBalls(const Options &o) {
    // An effect every second while the balls are measured, five times what a game asks for.
    QTimer effects;
    if (o.sound) {
        openSound();
        QObject::connect(&effects, &QTimer::timeout, [] { Sound.Play(Effect::NewBall); });
    }
    TForm1 *form = startGame(o);
    // Counts the ticks of the N balls (a ball added later by the clock is not counted).
    long ticks = 0;
    for (int i = 0; i < o.balls; ++i) {
        TTimer *timer = GameState.Balls[std::size_t(i)]->MoveTimer;
        timer->OnTimer = [tick = timer->OnTimer, &ticks](TObject *sender) {
            ++ticks;
            tick(sender);
        };
    }

    const Costs costs = measure(
        o, form,
        [&] {
            ticks = 0;
            if (o.sound) effects.start(1000);
        },
        [&] { effects.stop(); });
    if (!form->isVisible())
        std::printf("run ended early: the game was lost %.1f s into the run\n", costs.wall);
    const double ideal = double(o.balls) * kTicksPerSecond * o.seconds;
    std::printf("balls=%d seconds=%g ticks=%ld ideal=%.0f tick_ratio=%.3f cpu_per_s=%.3f "
                "frames_per_s=%.1f rss_mb=%.1f%s\n",
                o.balls, o.seconds, ticks, ideal, double(ticks) / ideal, costs.cpuPerSecond(),
                costs.framesPerSecond(), ResidentMegabytes(), o.sound ? " sound=on" : "");
    return 0;
}

// The value below which the given share of the sorted values lie (nearest rank).
double percentile(const std::vector<double> &sorted, double share) {
    if (sorted.empty()) return NAN;
    const std::size_t rank = std::size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

int measureLatency(const Options &o) {
    QString why;
    if (!LatencyProbe::Available(&why)) {
        std::fprintf(stderr, "morvane-bench: --latency: %s\n", qPrintable(why));
        return 2;
    }
    TForm1 *form = startGame(o);
    // Points of the playground far enough apart that each move's marker stands clear of the
    // last one, and clear of the god mode text; in the server's pixels.
    std::vector<QPoint> points;
    const qreal ratio = form->devicePixelRatioF();
    for (int y : {80, 170, 260, 350, 440})
        for (int x : {60, 140, 220, 300})
            points.push_back((QPointF(form->mapToGlobal(QPoint(x, y))) * ratio).toPoint());
    LatencyProbe probe(points, std::chrono::milliseconds(1));
    LatencyProbe::Result result;
    const Costs costs = measure(
        o, form, [&] { probe.Start(); }, [&] { result = probe.Stop(); });

    std::vector<double> &ms = result.milliseconds;
    std::sort(ms.begin(), ms.end());
    const int moves = int(ms.size()) + result.unseen;
    std::printf("moves_per_s=%.0f unseen=%d frames_per_s=%.1f rss_mb=%.1f\n",
                double(moves) / costs.wall, result.unseen, costs.framesPerSecond(),
                ResidentMegabytes());
    // The probe's own polling of the server is no cost of the game.
    std::printf("balls=%d moves=%d latency_p50_ms=%.2f latency_p90_ms=%.2f latency_p99_ms=%.2f "
                "cpu_per_s=%.3f\n",
                o.balls, moves, percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99),
                (costs.cpu - result.cpuSeconds) / costs.wall);
    return 0;
}

// A game recorded on the manual clock: a playground shown, god mode on, the clock's ticks run
// at once until there are N balls, then `play` lets time pass; the playground is closed.
TReplay recordOnManualClock(const Options &o, const std::function<void(TForm1 *)> &play) {
    SchedulerTesting::UseManualClock(true);
    auto *form = new TForm1(nullptr);
    GameState.Form1 = form;
    form->show();
    waitUntilExposed(form);
    const QPoint centre =
        form->mapToGlobal(QPoint(form->ClientWidth() / 2, form->ClientHeight() / 2));
    Mouse.SetCursorPos({centre.x(), centre.y()});
    GameState.GodMode = true;
    GameState.RandomColours = o.colours;
    form->NewGame();
    while (GameState.BallCount < o.balls)
        form->Zeit->Tick();
    play(form);
    form->close();
    SchedulerTesting::UseManualClock(false);
    return *PlayerOutside().LastReplay();
}

int measureResim(const Options &o) {
    const TReplay replay = recordOnManualClock(
        o, [&](TForm1 *) { SchedulerTesting::AdvanceTime(int(o.seconds * 1000)); });
    TResimulation game(replay);
    game.RunUntil(0); // the clock's ticks that brought the balls, run at once
    const std::uint64_t ticksBefore = game.Ticks();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = CpuSeconds();
    game.RunToEnd();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    if (!game.Matches()) {
        std::fprintf(stderr, "morvane-bench: the re-simulation differs: %s\n",
                     qPrintable(game.Divergence()));
        return 1;
    }
    const double ticks = double(game.Ticks() - ticksBefore);
    // Speed: simulated seconds per wall second, and per second of the process's CPU (which
    // another load on the machine does not take).
    std::printf("balls=%d simulated_seconds=%g speed=%.1f speed_cpu=%.1f ns_per_tick=%.1f\n",
                o.balls, o.seconds, o.seconds / wall, o.seconds / cpu, wall * 1e9 / ticks);
    return 0;
}

// The pointer's path: toward one point of the playground after another, at a hand's pace of
// a third of a pixel to a pixel and a half a millisecond, as a mouse reports it every
// millisecond.
class HandPath {
  public:
    QPoint Next() {
        const double dx = target_.x() - x_, dy = target_.y() - y_;
        const double distance = std::hypot(dx, dy);
        if (distance < 2) {
            target_ = QPointF(20 + double(rng_() % 340), 20 + double(rng_() % 450));
            speed_ = 0.3 + double(rng_() % 1200) / 1000.0;
        } else {
            x_ += dx / distance * speed_;
            y_ += dy / distance * speed_;
        }
        return QPoint(int(std::lround(x_)), int(std::lround(y_)));
    }

  private:
    std::mt19937 rng_{2026};
    double x_ = 191, y_ = 244;
    QPointF target_{60, 80};
    double speed_ = 1;
};

int measureSize(const Options &o) {
    const int minutes = std::max(1, int(std::lround(o.seconds / 60)));
    long moves = 0;
    const TReplay replay = recordOnManualClock(o, [&](TForm1 *form) {
        HandPath path;
        for (int ms = 0; ms < minutes * 60'000; ++ms) {
            const QPoint at = path.Next();
            const QPoint global = form->mapToGlobal(at);
            Mouse.SetCursorPos({global.x(), global.y()});
            QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(form, &move);
            ++moves;
            SchedulerTesting::AdvanceTime(1);
        }
    });
    const qsizetype bytes = FormatReplay(replay).size();
    std::printf("balls=%d minutes=%d moves=%ld pointer_changes=%lld replay_bytes=%lld "
                "bytes_per_minute=%lld\n",
                o.balls, minutes, moves, qlonglong(replay.PointerChanges), qlonglong(bytes),
                qlonglong(bytes / minutes));
    return 0;
}

int measureRecording(const Options &o) {
    QString why;
    if (!LatencyProbe::Available(&why)) {
        std::fprintf(stderr, "morvane-bench: --recording: %s\n", qPrintable(why));
        return 2;
    }
    TForm1 *form = startGame(o);
    std::vector<QPoint> points;
    const qreal ratio = form->devicePixelRatioF();
    for (int i = 0; i < 64; ++i) // a circle round the middle, a few pixels a move
        points.push_back((QPointF(form->mapToGlobal(QPoint(191 + int(120 * std::cos(i * 0.098)),
                                                           244 + int(150 * std::sin(i * 0.098))))) *
                          ratio)
                             .toPoint());
    LatencyProbe mover(points, std::chrono::milliseconds(1), false);
    mover.Start();
    runEventLoop(kWarmUpSeconds);
    // Stretches of a second, recording and not in turn, so that both see the same machine.
    const int stretches = std::max(2, int(o.seconds)) / 2 * 2;
    double cpu[2] = {0, 0}, wall[2] = {0, 0};
    for (int k = 0; k < stretches && form->isVisible(); ++k) {
        const bool on = k % 2 == 0;
        PlayerOutside().SetRecording(on);
        QElapsedTimer clock;
        clock.start();
        const double before = CpuSeconds();
        runEventLoop(1.0);
        cpu[on] += CpuSeconds() - before;
        wall[on] += double(clock.nsecsElapsed()) / 1e9;
    }
    const LatencyProbe::Result moved = mover.Stop();
    PlayerOutside().SetRecording(true);
    // The mover's own thread is no cost of the game.
    const double moverShare = moved.cpuSeconds / (wall[0] + wall[1] + kWarmUpSeconds);
    std::printf("balls=%d moves_per_s=%.0f cpu_recording=%.4f cpu_not_recording=%.4f "
                "stretches=%d\n",
                o.balls, double(moved.moves) / (wall[0] + wall[1] + kWarmUpSeconds),
                cpu[1] / wall[1] - moverShare, cpu[0] / wall[0] - moverShare, stretches);
    return 0;
}

// How long an effect takes to grow louder than `level` of full scale.
double riseSeconds(const QString &effect, double level) {
    for (const TSoundEffect &each : GameEffects()) {
        QFile file(each.File);
        if (each.Name != effect || !file.open(QIODevice::ReadOnly)) continue;
        const std::optional<TWave> wave = ReadWave(file.readAll(), nullptr);
        if (!wave || wave->BitsPerSample != 16 || wave->Channels != 1) break;
        const auto *samples = reinterpret_cast<const qint16 *>(wave->Frames.constData());
        for (qsizetype i = 0; i < wave->FrameCount(); ++i)
            if (std::abs(samples[i]) > level * 32768) return double(i) / wave->SampleRate;
    }
    return 0;
}

int measureSoundLatency(const Options &o) {
    openSound();
    MonitorRecorder recorder(o.monitor);
    QString why;
    if (!recorder.Start(&why)) {
        std::fprintf(stderr, "morvane-bench: --sound-latency: %s\n", qPrintable(why));
        return 2;
    }
    TForm1 *form = startGame(o);
    // A mono effect reaches each of the two channels at -3 dB (0.71), and so the one channel
    // recorded; a sound begins where it first rises above -46 dBFS.
    constexpr double kHeard = 0.005, kPanned = 0.7071;
    const double rise = riseSeconds(Effect::NewBall, kHeard / kPanned);

    using Clock = MonitorRecorder::Clock;
    std::vector<Clock::time_point> asked;
    std::mt19937 random(1);
    QTimer next;
    next.setSingleShot(true);
    next.setTimerType(Qt::PreciseTimer);
    QObject::connect(&next, &QTimer::timeout, [&] {
        asked.push_back(Clock::now());
        Sound.Play(Effect::NewBall);
        next.start(250 + int(random() % 101)); // apart from the mixer's own rhythm
    });
    const Costs costs = measure(
        o, form, [&] { next.start(300); }, [&] { next.stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the last one is played
    recorder.Stop();

    // An effect that falls silent while it should sound (between 5 and 95 ms of the new
    // square's 130) was cut by a dropout.
    std::vector<double> ms;
    int dropouts = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Clock::time_point before =
            i + 1 < asked.size() ? asked[i + 1] : asked[i] + std::chrono::seconds(1);
        const auto onset = recorder.Onset(asked[i], before, kHeard);
        if (!onset) continue;
        ms.push_back(std::chrono::duration<double, std::milli>(*onset - asked[i]).count() -
                     rise * 1000);
        using std::chrono::milliseconds;
        if (recorder.FallsSilent(*onset, milliseconds(5), milliseconds(95), kHeard / 2)) ++dropouts;
    }
    std::sort(ms.begin(), ms.end());
    const auto *output = static_cast<TOpenAlSound *>(Sound.Output());
    std::printf("balls=%d effects=%zu heard=%zu dropped=%d dropouts=%d sound_latency_p50_ms=%.1f "
                "sound_latency_p90_ms=%.1f sound_latency_p99_ms=%.1f sound_latency_max_ms=%.1f "
                "cpu_per_s=%.3f\n",
                o.balls, asked.size(), ms.size(), output->Dropped(), dropouts, percentile(ms, 0.5),
                percentile(ms, 0.9), percentile(ms, 0.99), ms.empty() ? NAN : ms.back(),
                (costs.cpu - recorder.CpuSeconds()) / costs.wall);
    return 0;
}

int measureStartup(const Options &o) {
    QString why;
    if (!StartupProbe::Available(&why)) {
        std::fprintf(stderr, "morvane-bench: --startup: %s\n", qPrintable(why));
        return 2;
    }
    std::vector<double> ms = StartupProbe::Measure(o.program, o.programArguments, o.runs, &why);
    if (int(ms.size()) < o.runs)
        std::fprintf(stderr, "morvane-bench: --startup: %d of %d starts showed no menu %s\n",
                     o.runs - int(ms.size()), o.runs, qPrintable(why));
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double each : ms)
        sum += each;
    std::printf("startup runs=%zu startup_p50_ms=%.1f startup_mean_ms=%.1f startup_min_ms=%.1f "
                "startup_max_ms=%.1f\n",
                ms.size(), percentile(ms, 0.5), ms.empty() ? NAN : sum / double(ms.size()),
                ms.empty() ? NAN : ms.front(), ms.empty() ? NAN : ms.back());
    return 0;
}

int measureMenu(const Options &o) {
    // With --sound, as a player finds it after a game: the device opened, an effect played.
    if (o.sound) {
        openSound();
        Sound.Play(Effect::NewBestTime);
    }
    // As the program does at its start: the table is asked for its name and a ticket, and
    // finds nothing listening; its retries are what is measured.
    if (o.worldAway) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString away = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        WorldTable().Start(away, "Bench");
    }
    Application.CreateForm(Form2);
    Form2->show();
    waitUntilExposed(Form2);
    const Costs costs = measure(o, Form2);
    std::printf("menu seconds=%g cpu_per_s=%.4f frames_per_s=%.1f rss_mb=%.1f%s%s\n", o.seconds,
                costs.cpuPerSecond(), costs.framesPerSecond(), ResidentMegabytes(),
                o.sound ? " sound=on" : "", o.worldAway ? " world=away" : "");
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    // The other process of --loss-pause, on the folder of the run that started it.
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return HoldBestTimesLock(std::atoi(argv[2]));
    // The benchmark's games are no player's: their best times go to a folder of the run's own.
    const QTemporaryDir dataHome, configHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    PrepareOpenAlSoft("Morvane", "morvane");
    PrepareQtApplication();
    QApplication app(argc, argv); // ends with main, before the game's globals
    Application.Initialize(argc, argv);
    Application.Title = "Mor-Vane";
    const Options o = parseOptions();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int code = 0;
    if (o.startup)
        code = measureStartup(o);
    else if (o.menu)
        code = measureMenu(o);
    else if (!o.lossPause.isEmpty())
        code = MeasureLossPause(o.lossPause, app.applicationFilePath());
    else if (o.soundLatency)
        code = measureSoundLatency(o);
    else if (o.resim)
        code = measureResim(o);
    else if (o.size)
        code = measureSize(o);
    else if (o.recording)
        code = measureRecording(o);
    else
        code = o.latency ? measureLatency(o) : measureBalls(o);
    Sound.SetOutput(nullptr); // its thread ends before the Qt application does
    return code;
}
