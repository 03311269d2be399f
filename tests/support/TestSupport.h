#pragma once

#include "BestTimes.h"
#include "uMain.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>

// Base of the game's test suites: any warning fails the test that printed it. A handler
// bound by a wrong name in a window description only warns at run time. Every suite keeps
// its player data (best times) in a temporary folder of its own, never in the real home.
class StrictTest : public QObject {
    Q_OBJECT
  public:
    StrictTest();

  private slots:
    void init();

  private:
    QTemporaryDir dataHome_;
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

// Time passes only when the test advances it, for timers and frames alike, while it lives.
struct ManualClock {
    ManualClock() { TimerTesting::UseManualClock(true); }
    ~ManualClock() { TimerTesting::UseManualClock(false); }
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
// The seconds of a table's results, in its order.
QList<int> SecondsOf(const QList<TBestTime> &table);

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

// Runs a ball's tick as its timer would.
inline void Tick(TKugel *ball) {
    ball->TimerMovement(ball->MoveTimer);
}
