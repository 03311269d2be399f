#pragma once

#include <cstdint>
#include <vector>

// Something that ticks at its deadlines: a timer.
class TickClient {
  public:
    virtual void Tick() = 0;

  protected:
    ~TickClient() = default;
};

// One arming of a repeating deadline; the default handle names none. Once the deadline is
// disarmed its handle is stale: disarming it again does nothing, also after its slot serves
// another deadline.
struct TickHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0; // 0 in no arming
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const TickHandle &, const TickHandle &) = default;
};

// The armings of a queue of deadlines, one slot each, a slot used again once its arming has
// ended. The queue's entries name a slot and its generation, which moves on at each
// disarming: an entry left behind by a disarmed deadline is stale, and the queue drops it
// when it comes to it instead of searching for it. Shared by the scheduler's DeadlineQueue
// and the re-simulation's VirtualTimers, so that a handle means the same in both.
//
// Slot is the queue's own record of an arming, with at least `TickClient *client` and
// `std::uint32_t generation = 1`.
template <class Slot> class TickSlots {
  public:
    // A slot for a new arming of client; the caller fills in the rest of it.
    TickHandle Take(TickClient *client) {
        std::uint32_t slot;
        if (free_.empty()) {
            slot = std::uint32_t(slots_.size());
            slots_.emplace_back();
        } else {
            slot = free_.back();
            free_.pop_back();
        }
        Slot &s = slots_[slot];
        s.client = client;
        ++armed_;
        return {slot, s.generation};
    }
    // Ends an arming; false, doing nothing, for a stale or empty handle.
    bool Release(TickHandle handle) {
        if (!Live(handle)) return false;
        Slot &s = slots_[handle.slot];
        s.client = nullptr;
        if (++s.generation == 0) s.generation = 1; // 0 names no arming
        free_.push_back(handle.slot);
        --armed_;
        return true;
    }
    bool Live(TickHandle handle) const {
        return handle && handle.slot < slots_.size() && Current(handle.slot, handle.generation);
    }
    // Whether an entry of a slot taken before still names its arming.
    bool Current(std::uint32_t slot, std::uint32_t generation) const {
        return slots_[slot].generation == generation;
    }
    Slot &operator[](std::uint32_t slot) { return slots_[slot]; }
    const Slot &operator[](std::uint32_t slot) const { return slots_[slot]; }
    int Armed() const { return armed_; }

  private:
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    int armed_ = 0;
};
