#pragma once

#include "Scheduler.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Timers run by hand in virtual time, with no event loop: a game re-simulated as fast as the
// machine allows. Its ticks come in the order that TimerHost (Scheduler.h) states, the one the
// scheduler's DeadlineQueue keeps: a replay is played again right only while the two agree, and
// tst_deadline_queue drives both alike to check it.
//
// Deadlines fall on few instants (every ball ticks at multiples of 20 ms from the start of its
// game, the clock at whole seconds), so they are kept in a short list of instants, each with
// its ticks in order: a tick costs no heap and no comparison of lanes, which makes a
// re-simulation of many balls faster than on the scheduler's deadline queue.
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
    int Armed() const { return slots_.Armed(); }

  private:
    struct Entry {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct Instant {
        Time due;
        std::vector<Entry> entries;
        std::size_t next = 0; // entries before it have run
    };
    struct Slot {
        TickClient *client = nullptr; // while armed
        Time period{};
        std::uint32_t generation = 1;
    };
    void push(Time due, Entry e);
    bool stale(const Entry &e) const { return !slots_.Current(e.slot, e.generation); }

    std::vector<Instant> instants_;         // by deadline
    std::vector<std::vector<Entry>> spare_; // emptied lists, kept for their memory
    TickSlots<Slot> slots_;
    Time now_{0};
    std::optional<Time> firing_;
};
