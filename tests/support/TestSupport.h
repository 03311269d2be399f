#pragma once

#include "BestTimes.h"
#include "Sound.h"
#include "uMain.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <source_location>

class QMessageBox;
class TForm2;

// Base of the game's test suites: any warning fails the test that printed it. A handler
// bound by a wrong name in a window description only warns at run time. Every suite keeps
// its player data (best times, settings) in temporary folders of its own, never in the real
// home.
class StrictTest : public QObject {
    Q_OBJECT
  public:
    StrictTest();

  private slots:
    void init();

  private:
    QTemporaryDir dataHome_;
    QTemporaryDir configHome_;
};

// XDG_DATA_HOME points at a fresh empty folder while this lives, then back where it was.
class DataHome {
  public:
    DataHome();
    ~DataHome();
    DataHome(const DataHome &) = delete;
    DataHome &operator=(const DataHome &) = delete;

    QString Path() const { return dir_.path(); }
    // The game's folder in it, and the best-times file there.
    QString Folder() const { return dir_.path() + "/morvane"; }
    QString File() const { return Folder() + "/best-times.json"; }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// Takes away the powers that let root write anywhere, for as long as it lives, so that a
// read-only folder is read-only also when the suite runs as root.
class WithoutRootPowers {
  public:
    WithoutRootPowers();
    ~WithoutRootPowers();
    WithoutRootPowers(const WithoutRootPowers &) = delete;
    WithoutRootPowers &operator=(const WithoutRootPowers &) = delete;

  private:
    const bool active_;
};

// XDG_CONFIG_HOME points at a fresh empty folder while this lives, then back where it was.
class ConfigHome {
  public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome &) = delete;
    ConfigHome &operator=(const ConfigHome &) = delete;

    QString Folder() const { return dir_.path() + "/morvane"; }
    QString File() const { return Folder() + "/morvane.conf"; }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// A sound output that keeps the names of the effects asked for, in order, and counts the
// times it was asked to get ready.
class RecordedSound : public TSoundOutput {
  public:
    void Play(const String &effect) override { Played.append(effect); }
    void Prepare() override { ++Prepared; }
    QStringList Played;
    int Prepared = 0;
};

// The effects asked for go to a record while it lives (not while muted: those are never
// asked of an output).
class SoundRecorder {
  public:
    SoundRecorder();
    QStringList Played() const { return record_->Played; }
    int Prepared() const { return record_->Prepared; }
    void Clear() { record_->Played.clear(); }

  private:
    RecordedSound *record_;
    TSoundRedirect redirect_;
};

// Time passes only when the test advances it, for timers and frames alike, while it lives.
struct ManualClock {
    ManualClock() { SchedulerTesting::UseManualClock(true); }
    ~ManualClock() { SchedulerTesting::UseManualClock(false); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;
};

// Qt's offscreen platform with one screen for each scale factor, side by side, each scaled
// the way the window system scales a monitor of that density. Call it before the
// application is made (MORVANE_TEST_MAIN_ON_SCALED_SCREENS does).
void UseScreensScaledBy(const QList<qreal> &factors);
// The screen of that factor.
QScreen *ScreenScaledBy(qreal factor);

#define MORVANE_TEST_MAIN_ON_SCALED_SCREENS(TestObject, ...)                                       \
    int main(int argc, char *argv[]) {                                                             \
        UseScreensScaledBy({__VA_ARGS__});                                                         \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// The device pixels of a shown window's own surface: what the window system is given.
QImage WindowSurface(QWidget *window);
// Where a window's surface and a canvas differ, device pixel for device pixel; empty when
// they are the same.
QString SurfaceDifferences(const QImage &surface, const QImage &canvas);

// Drops Qt's offscreen platform notices about what it cannot do for real windows, which
// suites that open thousands of windows would otherwise print thousands of times.
void QuietPlatformNotices();

// What the program's start sets up, for suites that drive the menu: the application's
// title and font names, quiet platform notices, and timers on the manual clock.
void StartLikeTheProgram();

// The text of a best-times file with one game of each of the given seconds (objects to
// match), dated a minute apart on 2 January 2026, under the given version.
QByteArray BestTimesText(const QList<int> &seconds, const QByteArray &version = "1");
// Writes a file, making its folder first.
void WriteFile(const QString &path, const QByteArray &bytes);
// The bytes of a file; `unreadable` when it cannot be read (missing, a folder).
QByteArray ReadAll(const QString &path, const QByteArray &unreadable = {});
// The seconds of a table's results, in its order.
QList<int> SecondsOf(const QList<TBestTime> &table);
// The seconds from `from` down to `downTo`, both included: a table's order.
QList<int> Range(int from, int downTo);

// Another copy of the game as far as the best times go: a process of its own
// (best_times_writer, which says how to run it) on the current data folder.
class OtherCopy {
  public:
    explicit OtherCopy(const QStringList &arguments);
    ~OtherCopy();
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

    // Waits up to 10 s for the copy to say a line; true once it has, now or before.
    bool Says(const QByteArray &line);
    // Whether it has said a line so far, without waiting.
    bool Said(const QByteArray &line);
    // A line on its input: a holder lets go, a game ends.
    void Tell();
    void Kill();
    // Empty when it ended by itself with code 0 and said nothing on stderr; else what it did.
    QString EndedWell();

  private:
    QProcess process_;
    QByteArray said_;
};

// Back to the state of a program that has just started: no game, no balls, no flags.
// Releases the balls still referenced by the table, and whatever waits for deleteLater.
void ResetGameState();

// Deletes the objects waiting for deleteLater, as the event loop would.
void ReleaseDeferred();

// A fresh playground shown as GameState's Form1, on a manual timer clock (ticks happen
// only when the test advances time), with a seeded random generator and the pointer
// parked in its middle.
class PlaygroundFixture {
  public:
    explicit PlaygroundFixture(std::uint64_t seed = 1);
    ~PlaygroundFixture();
    PlaygroundFixture(const PlaygroundFixture &) = delete;
    PlaygroundFixture &operator=(const PlaygroundFixture &) = delete;

    // Moves the real pointer to a point in the playground's client coordinates.
    void PointTo(int x, int y);
    // Lets queued window events (pointer moves, enter and leave) arrive.
    static void DeliverEvents();

    QPointer<TForm1> form; // empty once the playground has closed and gone
};

// The message boxes shown right now.
QList<QMessageBox *> ShownMessages();

// Dismisses every message box that opens while it lives, remembering what each said.
class MessageBoxCatcher {
  public:
    struct Seen {
        QString title;
        QString text;
    };
    MessageBoxCatcher();
    QList<Seen> seen;
    // Runs while a message is open, before it is dismissed.
    std::function<void()> whileOpen;

  private:
    QTimer poll_;
};

// How long, in real time, a nested event loop of a test may run before its guard ends it.
inline constexpr std::chrono::milliseconds kLoopLimit = std::chrono::seconds(20);

// A nested event loop that a test runs (a modal form, a message box, a QEventLoop of its own)
// must end by itself. Should it still run when the limit has passed, the guard fails the test
// at the line that made the guard, and ends the loop: by calling `end` when given (which
// quits a QEventLoop), else by closing the innermost modal window; then again every tenth of
// a second while the guard lives. A loop that does not end even so aborts the suite.
class LoopGuard {
  public:
    explicit LoopGuard(std::chrono::milliseconds limit = kLoopLimit, std::function<void()> end = {},
                       std::source_location where = std::source_location::current());
    LoopGuard(const LoopGuard &) = delete;
    LoopGuard &operator=(const LoopGuard &) = delete;

    // The limit passed while the guard lived.
    bool Fired() const { return attempts_ > 0; }

  private:
    void fire();

    QTimer timer_;
    std::chrono::milliseconds limit_;
    std::function<void()> end_;
    std::source_location where_;
    int attempts_ = 0;
};

// Calls `open`, which starts a modal loop (ShowModal, or a click that opens a modal form), and
// once a modal window of type Window is up, runs `inside` in that loop. `inside` must close the
// window, and `open` returns when its loop ends; a LoopGuard ends a loop that runs on.
template <class Window>
void InsideModal(const std::function<void()> &open, const std::function<void(Window *)> &inside,
                 std::source_location where = std::source_location::current()) {
    QTimer waitForWindow;
    waitForWindow.setInterval(0);
    QObject::connect(&waitForWindow, &QTimer::timeout, [&] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window) return;
        waitForWindow.stop();
        inside(window);
    });
    waitForWindow.start();
    const LoopGuard guard(kLoopLimit, {}, where);
    open();
}

// Clicks the menu's "Start A New Game" as the window system delivers a click, so that a
// window blocked by a modal one does not get it, and once the playground is open runs
// `inside` in its modal loop; returns when the playground has closed. `inside` must close it.
void VisitPlayground(TForm2 *menu, const std::function<void(TForm1 *)> &inside,
                     std::source_location where = std::source_location::current());

// A click with the left button on a widget, delivered through its window as the window system
// delivers it, `after` milliseconds after the pointer's last press or release: within the
// double-click interval of a press at the same spot, Qt gives the widget this press as a
// double click. By default long enough after for a click of its own.
void ClickThroughWindow(QWidget *widget, QPoint at, int after = -1);

// Counts the double clicks Qt gives a widget while it lives.
class DoubleClicks : public QObject {
  public:
    explicit DoubleClicks(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonDblClick) ++count;
        return false;
    }
    int count = 0;
};

// What a player and the window system do to the playground.

// Its client area, as its window description gives it, and the middle of that.
inline constexpr QSize kPlaygroundSize(382, 489);
inline constexpr QPoint kPlaygroundMiddle(191, 244);

// Moves the real pointer to a point in a form's client coordinates, which may lie outside it.
// No event tells the form: it finds out when it next reads the pointer.
void MovePointerTo(const QWidget *form, QPoint client);
// A click with the left button, as the window system delivers press and release.
void ClickPlayground(TForm1 *form, QPoint at = kPlaygroundMiddle);
// The events of a real double click: press, release, press with double click, release.
void DoubleClickPlayground(TForm1 *form, QPoint at = kPlaygroundMiddle);
// The window system reports that the pointer has left the window.
void SendLeave(QObject *window);
// The pointer jumps from the playground to a point outside it, and the window system says so.
void LeavePlaygroundTo(TForm1 *form, QPoint outside);
// The close button of the form's frame, as the window system delivers it.
void CloseByFrame(TForm *form);
// The clock's seconds pass as ticks run outside the schedule, so that no ball moves meanwhile.
void PassSeconds(TForm1 *form, int seconds);
// Puts a ball squarely on the pointer, so that its next tick registers a touch.
void MoveOntoPointer(TKugel *ball);
// The pointer leaves the playground, and the balls notice at their next tick: the game is
// lost, and the message shows, unless god mode is on.
void LoseByLeaving(TForm1 *form);
// A ball moves onto the pointer, and the game is lost at its next tick unless god mode is on.
void LoseByTouch(TKugel *ball);
// One game of the given seconds on an idle playground, lost by leaving it; the message is
// dismissed at once. The suite ends unless the game was lost.
void PlayGame(TForm1 *form, int seconds);
// The balls of the running game, in order of creation; none while no game runs.
QList<TKugel *> CurrentBalls();

// Runs a ball's tick at once, outside its timer's schedule (a recorded game notes it).
inline void Tick(TKugel *ball) {
    if (ball->MoveTimer)
        ball->MoveTimer->Tick();
    else // a ball that was never started
        ball->TimerMovement(nullptr);
}
