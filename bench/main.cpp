// How well the game keeps its balls on time: opens a real playground on the current Qt
// platform, brings a game up to N balls through the game's own classes, runs the event
// loop for S seconds and prints what that cost, as one line last:
//   balls=N seconds=S ticks=T ideal=I tick_ratio=T/I cpu_per_s=C frames_per_s=F rss_mb=M
// With --menu it measures the menu window at rest instead.
#include "Application.h"
#include "GameState.h"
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
#include <cstdio>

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
    parser.addOptions({balls, seconds, god, colours, menu});
    parser.process(*qApp);

    Options o;
    bool ok = true, okSeconds = true;
    o.balls = parser.value(balls).toInt(&ok);
    o.seconds = parser.value(seconds).toDouble(&okSeconds);
    o.god = parser.isSet(god);
    o.colours = parser.isSet(colours);
    o.menu = parser.isSet(menu);
    if (!ok || o.balls < 5 || o.balls > TGameState::Capacity || !okSeconds || o.seconds <= 0) {
        std::fprintf(stderr, "morvane-bench: --balls takes 5 to %d, --seconds a positive number\n",
                     TGameState::Capacity);
        std::exit(2);
    }
    return o;
}

void waitUntilExposed(QWidget *window) {
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (waited.elapsed() > 5000) {
            std::fprintf(stderr, "morvane-bench: the window was never shown\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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

// A snapshot of the running costs; the figures are differences of two.
struct Sample {
    double cpu;
    qint64 wallNanoseconds;
    long frames;
};
Sample sample(const QElapsedTimer &clock, const TForm *form) {
    return {CpuSeconds(), clock.nsecsElapsed(), form->FramesPresented()};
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

int measureBalls(const Options &o) {
    auto *form = new TForm1(nullptr);
    GameState.Form1 = form;
    form->show();
    waitUntilExposed(form);
    const QPoint centre =
        form->mapToGlobal(QPoint(form->ClientWidth() / 2, form->ClientHeight() / 2));
    Mouse.SetCursorPos({centre.x(), centre.y()});
    GameState.GodMode = o.god;
    GameState.RandomColours = o.colours;

    LossWatcher lossWatcher;
    if (!o.god) qApp->installEventFilter(&lossWatcher);
    QObject::connect(form, &TForm::Closed, qApp, [] { QCoreApplication::exit(0); });

    // A game starts, and its clock adds the balls as it would over the seconds needed.
    form->NewGame();
    while (GameState.BallCount < o.balls)
        form->ZeitTimer(form->Zeit);

    // Counts the ticks of the N balls (a ball added later by the clock is not counted).
    long ticks = 0;
    for (int i = 0; i < o.balls; ++i) {
        TTimer *timer = GameState.Balls[std::size_t(i)]->MoveTimer;
        timer->OnTimer = [tick = timer->OnTimer, &ticks](TObject *sender) {
            ++ticks;
            tick(sender);
        };
    }

    QElapsedTimer clock;
    clock.start();
    runEventLoop(kWarmUpSeconds);
    ticks = 0;
    CALLGRIND_ZERO_STATS;
    const Sample start = sample(clock, form);
    if (form->isVisible()) runEventLoop(o.seconds);
    const Sample end = sample(clock, form);
    CALLGRIND_DUMP_STATS_AT("measured");

    const double wall = double(end.wallNanoseconds - start.wallNanoseconds) / 1e9;
    if (!form->isVisible())
        std::printf("run ended early: the game was lost %.1f s into the run\n",
                    double(end.wallNanoseconds) / 1e9);
    const double ideal = double(o.balls) * kTicksPerSecond * o.seconds;
    std::printf("balls=%d seconds=%g ticks=%ld ideal=%.0f tick_ratio=%.3f cpu_per_s=%.3f "
                "frames_per_s=%.1f rss_mb=%.1f\n",
                o.balls, o.seconds, ticks, ideal, double(ticks) / ideal,
                (end.cpu - start.cpu) / wall, double(end.frames - start.frames) / wall,
                ResidentMegabytes());
    return 0;
}

int measureMenu(const Options &o) {
    Application.CreateForm(Form2);
    Form2->show();
    waitUntilExposed(Form2);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(kWarmUpSeconds);
    CALLGRIND_ZERO_STATS;
    const Sample start = sample(clock, Form2);
    runEventLoop(o.seconds);
    const Sample end = sample(clock, Form2);
    CALLGRIND_DUMP_STATS_AT("measured");
    const double wall = double(end.wallNanoseconds - start.wallNanoseconds) / 1e9;
    std::printf("menu seconds=%g cpu_per_s=%.4f frames_per_s=%.1f rss_mb=%.1f\n", o.seconds,
                (end.cpu - start.cpu) / wall, double(end.frames - start.frames) / wall,
                ResidentMegabytes());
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
    return o.menu ? measureMenu(o) : measureBalls(o);
}
