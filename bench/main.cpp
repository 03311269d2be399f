// How well the game keeps its balls on time: opens a real playground on the current Qt
// platform, brings a game up to N balls through the game's own classes, runs the event
// loop for S seconds and prints what that cost, as one line last:
//   balls=N seconds=S ticks=T ideal=I tick_ratio=T/I cpu_per_s=C frames_per_s=F rss_mb=M
// With --menu it measures the menu window at rest instead. With --latency it moves the
// pointer about a thousand times a second through the X server and times how long each
// move takes to show the marker at the new place:
//   balls=N moves=M latency_p50_ms= latency_p90_ms= latency_p99_ms= cpu_per_s=
#include "Application.h"
#include "GameState.h"
#include "LatencyProbe.h"
#include "Mouse.h"
#include "ProcessStats.h"
#include "uMain.h"
#include "uMenue.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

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
    bool latency = false;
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
    const QCommandLineOption latency(
        "latency", "Time how long the marker takes to follow the moving pointer (X11; god mode).");
    parser.addOptions({balls, seconds, god, colours, menu, latency});
    parser.process(*qApp);

    Options o;
    bool ok = true, okSeconds = true;
    o.balls = parser.value(balls).toInt(&ok);
    o.seconds = parser.value(seconds).toDouble(&okSeconds);
    o.god = parser.isSet(god);
    o.colours = parser.isSet(colours);
    o.menu = parser.isSet(menu);
    o.latency = parser.isSet(latency);
    o.god = o.god || o.latency; // the pointer crosses the balls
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

int measureBalls(const Options &o) {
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

    const Costs costs = measure(o, form, [&] { ticks = 0; });
    if (!form->isVisible())
        std::printf("run ended early: the game was lost %.1f s into the run\n", costs.wall);
    const double ideal = double(o.balls) * kTicksPerSecond * o.seconds;
    std::printf("balls=%d seconds=%g ticks=%ld ideal=%.0f tick_ratio=%.3f cpu_per_s=%.3f "
                "frames_per_s=%.1f rss_mb=%.1f\n",
                o.balls, o.seconds, ticks, ideal, double(ticks) / ideal, costs.cpuPerSecond(),
                costs.framesPerSecond(), ResidentMegabytes());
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

int measureMenu(const Options &o) {
    Application.CreateForm(Form2);
    Form2->show();
    waitUntilExposed(Form2);
    const Costs costs = measure(o, Form2);
    std::printf("menu seconds=%g cpu_per_s=%.4f frames_per_s=%.1f rss_mb=%.1f\n", o.seconds,
                costs.cpuPerSecond(), costs.framesPerSecond(), ResidentMegabytes());
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    // The benchmark's games are no player's: their best times go to a folder of the run's own.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    PrepareQtApplication();
    QApplication app(argc, argv); // ends with main, before the game's globals
    Application.Initialize(argc, argv);
    Application.Title = "Mor-Vane";
    const Options o = parseOptions();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (o.menu) return measureMenu(o);
    return o.latency ? measureLatency(o) : measureBalls(o);
}
