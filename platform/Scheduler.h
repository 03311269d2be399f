#pragma once

#include "DeadlineQueue.h"

#include <chrono>

// The one place that decides when work runs: the ticks of every timer and the frames of
// every form. A pass of the scheduler first shows the frames that carry the player's input,
// then runs the ticks that are due, then shows the frames whose time has come. Frames that
// only carry movement are paced to the display; a frame that carries input goes out as soon
// as the events waiting have been handled, however many there were.
namespace Scheduler {
using Clock = std::chrono::steady_clock;

// The scheduler's clock: the steady clock, or the manual clock of the tests.
Clock::time_point Now();

// Ticks the client every period, on the GUI thread, also inside nested modal loops, until
// the handle is disarmed. Disarming a handle again, or a stale one, does nothing.
TickHandle Arm(TickClient *client, std::chrono::milliseconds period);
void Disarm(TickHandle handle);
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
// Number of timers armed right now.
int ArmedTimers();
} // namespace SchedulerTesting
