#pragma once

#include "Replay.h"
#include "Types.h"

#include <QObject>
#include <QPointer>
#include <chrono>

class TForm1;
class TTimer;

// Records one game of a live playground from its start: what the rules read of the pointer
// (a change whenever a reading differs from the one before), the playground's events with
// the number of timer ticks run before each, the state hash after every clock second, and
// the result. Reading the pointer costs a count and a comparison when nothing changed.
class TRecorder : public QObject {
  public:
    // Starts with the game's state as it is now, before the game's first step.
    TRecorder(TForm1 *form, std::uint64_t seed);
    ~TRecorder() override;

    void PointerRead(TPoint p) {
        ++reads_;
        if (p != pointer_) pointerChanged(p);
    }

    // A tick of the schedule is about to run.
    void TickStarts() {
        noteSecond();
        ++ticks_;
    }
    // A tick run outside the schedule, as tests do, is about to run.
    void UnscheduledTickStarts(TTimer *timer);

    // The game has ended; its counters still hold the result.
    TReplay Finish(TGameEnd end);

  private:
    void pointerChanged(TPoint p);
    void event(TReplayEvent::Kind kind, int a = 0, int b = 0);
    // A clock tick has run since the last look: its hash is due.
    void noteSecond() {
        if (seconds_ != secondsNow()) hashSecond();
    }
    static int secondsNow();
    void hashSecond();

    QPointer<TForm1> form_;
    std::uint64_t seed_;
    TReplayBuilder builder_;
    std::uint64_t ticks_ = 0;
    std::uint64_t reads_ = 0;
    TPoint pointer_;
    int seconds_ = 0;
    std::chrono::steady_clock::time_point start_;
};
