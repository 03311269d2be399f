#pragma once

#include "TickSlots.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Repeating deadlines, the earliest first; equal deadlines in the order they were armed or
// re-armed: the scheduler's side of the order that TimerHost (Scheduler.h) states. It reads no
// clock and knows no toolkit: the caller says what time it is (the scheduler: its timers'
// virtual time).
//
// It keeps every deadline, however late the caller comes for them: late ticks all catch up, in
// order. What a long stall does to the game is the caller's business (the scheduler pauses
// the timers' virtual time).
//
// Nearly all deadlines repeat at one of a few periods (every ball's 20 ms, the clock's
// second), and time never goes backwards, so a deadline re-armed a period after its last one
// sorts after all those of its period already waiting. Each of those periods has a lane, first
// in first out, and taking the earliest compares the lanes' heads: constant time. A deadline
// that would come out of its lane's order (one armed while others run a little early, one
// armed from the deadline of a tick that runs late) waits in a binary heap beside the lanes
// instead, so the order stays exact whatever comes.
class DeadlineQueue {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::nanoseconds;

    // Arms a deadline every period (more than zero), the first a period after now.
    TickHandle Arm(TickClient *client, Duration period, TimePoint now);
    // Ends an arming. A stale or empty handle is left alone.
    void Disarm(TickHandle handle);
    bool Armed(TickHandle handle) const;
    // Deadlines armed right now.
    int ArmedCount() const { return slots_.Armed(); }

    // The earliest deadline, while any is armed.
    std::optional<TimePoint> NextDue();
    // When the earliest deadline is at `horizon` or before: puts it back a period later and
    // returns its client, which should tick now, and the deadline it was due at. Otherwise
    // nullptr.
    TickClient *TakeDue(TimePoint horizon, TimePoint *deadline = nullptr);

  private:
    struct Entry {
        TimePoint due;
        std::uint64_t sequence; // equal deadlines in this order
        std::uint32_t slot;
        std::uint32_t generation; // stale once the slot's has moved on
    };
    struct Slot {
        TickClient *client = nullptr; // while armed
        Duration period{};
        std::uint32_t generation = 1;
        int lane = 0;
    };
    // First in, first out, in a ring that doubles when full.
    class Lane {
      public:
        explicit Lane(Duration period) : period_(period) {}
        Duration Period() const { return period_; }
        bool Empty() const { return size_ == 0; }
        const Entry &Front() const { return ring_[head_]; }
        const Entry &Back() const { return ring_[(head_ + size_ - 1) & mask_]; }
        void Pop() {
            head_ = (head_ + 1) & mask_;
            --size_;
        }
        void Push(const Entry &entry) {
            if (size_ == ring_.size()) grow();
            ring_[(head_ + size_) & mask_] = entry;
            ++size_;
        }

      private:
        void grow();

        Duration period_;
        std::vector<Entry> ring_; // its size a power of two
        std::size_t mask_ = 0;    // its size less one
        std::size_t head_ = 0;
        std::size_t size_ = 0;
    };

    // The earliest live entry and where it waits: in a lane, or in the heap when lane is null.
    struct Head {
        const Entry *entry = nullptr; // none while nothing is armed
        Lane *lane = nullptr;
    };

    static constexpr int kHeap = -1;            // the lane of a period that has none
    static constexpr std::size_t kMaxLanes = 4; // periods beyond these use the heap

    static bool before(const Entry &a, const Entry &b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    }
    // The heap's order: the earliest on top.
    static bool later(const Entry &a, const Entry &b) { return before(b, a); }
    int laneFor(Duration period);
    // Drops the stale entries it meets at the heads on the way.
    Head earliest();
    void pop(const Head &head);
    // An entry sorts after everything in its lane when it is due no sooner than the lane's
    // last: its sequence is the newest.
    void push(const Entry &entry, int lane) {
        if (lane != kHeap) {
            Lane &l = lanes_[std::size_t(lane)];
            if (l.Empty() || l.Back().due <= entry.due) return l.Push(entry);
        }
        pushHeap(entry);
    }
    void pushHeap(const Entry &entry);

    std::vector<Lane> lanes_;
    std::vector<Entry> heap_;
    TickSlots<Slot> slots_;
    std::uint64_t sequence_ = 0;
};
