#pragma once

#include "Replay.h"
#include "Scheduler.h"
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
class TRecorder : public QObject, public TickObserver {
  public:
    // Starts with the game's state as it is now, before the game's first step.
    TRecorder(TForm1 *form, std::uint64_t seed);
    ~TRecorder() override;

    void PointerRead(TPoint p) {
        ++reads_;
        if (p != pointer_) pointerChanged(p);
    }

    void TickStarts() override { ++ticks_; }
    void UnscheduledTickStarts(TTimer *timer) override;
    // Right after the clock's tick, the state of that second is hashed.
    void TickEnds() override {
        if (seconds_ != secondsNow()) hashSecond();
    }

    // The game has ended; its counters still hold the result.
    TReplay Finish(TGameEnd end);

  private:
    void pointerChanged(TPoint p);
    void event(TReplayEvent::Kind kind, int a = 0, int b = 0);
    static int secondsNow();
    void hashSecond();

    QPointer<TForm1> form_;
    std::uint64_t seed_;
    TReplayBuilder builder_;
    std::uint64_t ticks_ = 0;
    std::uint64_t reads_ = 0;
    TPoint pointer_;
    int seconds_ = 0;
    Scheduler::Clock::time_point start_; // the game's start, in the timers' time
};
