#pragma once

#include "DeadlineQueue.h"

#include <chrono>

class TTimer;

// The one place that decides when work runs: the ticks of every timer and the frames of
// every form. A pass of the scheduler first shows the frames that carry the player's input,
// then runs the ticks that are due, then shows the frames whose time has come. Frames that
// only carry movement are paced to the display; a frame that carries input goes out as soon
// as the events waiting have been handled, however many there were.
namespace Scheduler {
using Clock = std::chrono::steady_clock;

// The scheduler's clock: the steady clock, or the manual clock of the tests.
Clock::time_point Now();
} // namespace Scheduler

// What a frame shows, which decides when it is due.
enum class FrameKind {
    Movement, // all that was drawn, the game's own ticks included: paced to the display
    Input,    // what the player's input drew: shown as soon as the events are handled
};

// Something that shows frames when the scheduler says so: a form.
class FrameClient {
  public:
    FrameClient();
    virtual ~FrameClient();
    FrameClient(const FrameClient &) = delete;
    FrameClient &operator=(const FrameClient &) = delete;

    // Asks for a frame; several requests before it is shown make one frame.
    void RequestFrame(FrameKind kind);
    // Shows what has been drawn since the last frame of that kind; a movement frame shows
    // all of it, input included.
    virtual void PresentFrame(FrameKind kind) = 0;
    // The display's refresh period, the pace of movement frames.
    virtual std::chrono::nanoseconds FramePeriod() const = 0;
};

// Where a timer is armed while enabled, and who runs its ticks: the scheduler itself (on its
// DeadlineQueue), or a game re-simulated in virtual time (VirtualTimers). This is the one
// statement of the order both keep, and replays depend on their agreeing:
//
// Timers live in virtual time: ticks run in the order of their deadlines, equal deadlines in
// the order the timers were armed or last ticked, a timer armed inside a tick starts from
// that tick's deadline, and timers armed while one event is handled start together. So the
// order of the ticks depends on their schedule alone, never on how late each ran or how long
// a handler took.
class TimerHost {
  public:
    // Ticks the client every period (at least a millisecond) until the handle is disarmed.
    virtual TickHandle Arm(TickClient *client, std::chrono::milliseconds period) = 0;
    // Disarming a handle again, or a stale one, does nothing.
    virtual void Disarm(TickHandle handle) = 0;

  protected:
    ~TimerHost() = default;
};

// Told of every tick, while a game is recorded.
class TickObserver {
  public:
    // A tick of the schedule is about to run.
    virtual void TickStarts() = 0;
    // A tick run outside the schedule (TTimer::Tick) is about to run.
    virtual void UnscheduledTickStarts(TTimer *timer) = 0;
    // A tick of either kind has run (unless the observer was removed meanwhile).
    virtual void TickEnds() = 0;

  protected:
    ~TickObserver() = default;
};

namespace Scheduler {
// The host that timers armed from now on go to (nullptr: the scheduler's own); returns the
// one before.
TimerHost *SetTimerHost(TimerHost *host);
TimerHost &CurrentTimerHost();
// The scheduler's virtual time: its clock less the pauses of the game when the program
// stalled for longer than a few ticks. A stall pauses every timer alike instead of dropping
// ticks of some.
Clock::time_point TimerNow();
// The observer of ticks, or nullptr; returns the one before.
TickObserver *SetTickObserver(TickObserver *observer);
TickObserver *CurrentTickObserver();
} // namespace Scheduler

// Test control of time: with the manual clock, ticks run and frames are shown only inside
// AdvanceTime, at the moments they fall due on the way.
namespace SchedulerTesting {
void UseManualClock(bool manual);
// Moves the manual clock forward, running every pass that falls due on the way, in order,
// and a last one at the end (so AdvanceTime(0) shows the frames of input handled).
void AdvanceTime(std::chrono::nanoseconds time);
inline void AdvanceTime(int milliseconds) {
    AdvanceTime(std::chrono::milliseconds(milliseconds));
}
// Like a loaded machine: moves the manual clock forward in steps of `lateness`, with one
// pass at the end of each, so that every tick runs up to that late.
void AdvanceTimeLate(std::chrono::nanoseconds time, std::chrono::nanoseconds lateness);
// Number of timers armed right now, on the scheduler's own host.
int ArmedTimers();
} // namespace SchedulerTesting
