#pragma once

#include "uMain.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

// Base of the game's test suites: any warning fails the test that printed it. A handler
// bound by a wrong name in a window description only warns at run time.
class StrictTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
};

// Back to the state of a program that has just started: no game, no balls, no flags.
// Releases the balls still referenced by the table.
void ResetGameState();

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

    TForm1 *form;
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
