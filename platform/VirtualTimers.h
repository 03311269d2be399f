#pragma once

#include "DeadlineQueue.h"
#include "Scheduler.h"

#include <chrono>
#include <optional>

// Timers run by hand in virtual time, with no event loop: a game re-simulated as fast as the
// machine allows. The order is the scheduler's, from the same queue of deadlines: by
// deadline, equal deadlines in the order the timers were armed or last ticked, and a timer
// armed inside a tick starts from that tick's deadline.
class VirtualTimers : public TimerHost {
  public:
    using Time = std::chrono::nanoseconds; // since the start

    TickHandle Arm(TickClient *client, std::chrono::milliseconds period) override;
    void Disarm(TickHandle handle) override;

    // The deadline of the next tick, if any timer is armed.
    std::optional<Time> NextDue();
    // Runs the next tick; false, running none, when its deadline is later than `limit`.
    bool RunNext(Time limit);
    // Runs the next tick, right after NextDue has found one.
    void RunFound();
    // The deadline of the tick that ran last (0 before the first).
    Time Now() const { return now_; }
    int Armed() const { return queue_.ArmedCount(); }

  private:
    static DeadlineQueue::TimePoint at(Time t) { return DeadlineQueue::TimePoint{} + t; }

    DeadlineQueue queue_;
    Time now_{0};
    std::optional<Time> firing_;
};
