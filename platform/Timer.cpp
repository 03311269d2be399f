#include "Timer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <vector>

// One Qt timer, always set for the earliest deadline, drives a binary heap of deadlines.
// A disarmed timer's heap entry stays behind and is skipped when it surfaces: each slot
// carries a generation that an entry must match.
class TimerScheduler {
    // The longest run of ticks before the event loop gets its turn again.
    static constexpr std::int64_t kSliceNanoseconds = 2'000'000;
    // The Qt timer wakes us to the millisecond, so a tick due less than that after a pass
    // would come up to a millisecond late on a wakeup of its own. It runs in the pass
    // instead, less than that early, and ticks that fall due close together share a wakeup.
    static constexpr std::int64_t kEarlyNanoseconds = 1'000'000;

  public:
    static TimerScheduler &instance() {
        static TimerScheduler scheduler;
        return scheduler;
    }

    int arm(TTimer *timer) {
        int slot;
        if (free_.empty()) {
            slot = int(slots_.size());
            slots_.push_back({});
        } else {
            slot = free_.back();
            free_.pop_back();
        }
        Slot &s = slots_[std::size_t(slot)];
        s.timer = timer;
        s.period = std::int64_t(std::max(timer->Interval(), 1)) * 1'000'000;
        push({now() + s.period, sequence_++, slot, s.generation});
        ++armed_;
        rearm();
        return slot;
    }

    void disarm(int slot) {
        Slot &s = slots_[std::size_t(slot)];
        s.timer = nullptr;
        ++s.generation;
        free_.push_back(slot);
        --armed_;
    }

    void useManualClock(bool manual) {
        manual_ = manual;
        manualNow_ = wallClock();
        qtTimer_.stop();
        if (!manual_) rearm();
    }

    void advance(std::int64_t nanoseconds) {
        const std::int64_t target = manualNow_ + nanoseconds;
        while (!heap_.empty() && heap_.front().due <= target) {
            manualNow_ = std::max(manualNow_, heap_.front().due);
            fireDue();
        }
        // A tick may have advanced the clock further from inside a modal loop.
        manualNow_ = std::max(manualNow_, target);
    }

    int armed() const { return armed_; }

  private:
    struct Entry {
        std::int64_t due;
        std::uint64_t sequence; // equal deadlines fire in the order they were armed
        int slot;
        std::uint32_t generation;
    };
    struct Slot {
        TTimer *timer = nullptr;
        std::int64_t period = 0;
        std::uint32_t generation = 0;
    };
    static bool later(const Entry &a, const Entry &b) {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }

    TimerScheduler() {
        clock_.start();
        qtTimer_.setSingleShot(true);
        qtTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&qtTimer_, &QTimer::timeout, [this] { onTimeout(); });
    }

    std::int64_t wallClock() const { return clock_.nsecsElapsed(); }
    std::int64_t now() const { return manual_ ? manualNow_ : wallClock(); }

    void push(const Entry &e) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
    Entry pop() {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Entry e = heap_.back();
        heap_.pop_back();
        return e;
    }
    bool stale(const Entry &e) const {
        return slots_[std::size_t(e.slot)].generation != e.generation;
    }

    void onTimeout() {
        fireDue();
        qtTimer_.stop(); // drop the keep-alive that fireDue may have set
        rearm();
    }

    // Fires every timer whose deadline had passed when the pass began, or was less than a
    // millisecond off. Ticks that fall due during the pass wait for the next one, and a long
    // pass hands the event loop back after a slice of work, so that input and painting
    // still get their turn when thousands of ticks fall due together. A tick may open a
    // modal loop; the Qt timer is kept running meanwhile, so the other timers go on ticking
    // inside it.
    void fireDue() {
        const std::int64_t t = now();
        const std::int64_t horizon = t + kEarlyNanoseconds - 1;
        const std::int64_t sliceEnd = wallClock() + kSliceNanoseconds;
        for (;;) {
            if (!manual_ && wallClock() > sliceEnd) return;
            while (!heap_.empty() && stale(heap_.front()))
                pop();
            if (heap_.empty() || heap_.front().due > horizon) return;
            Entry e = pop();
            Slot &s = slots_[std::size_t(e.slot)];
            e.due += s.period;
            if (e.due <= t - s.period) // far behind (a long modal pause): drop the backlog
                e.due = t + s.period;
            e.sequence = sequence_++;
            push(e);
            if (!manual_ && !qtTimer_.isActive()) qtTimer_.start(0);
            TTimer *timer = s.timer;
            if (timer->OnTimer) timer->OnTimer(timer);
        }
    }

    void rearm() {
        if (manual_) return;
        while (!heap_.empty() && stale(heap_.front()))
            pop();
        if (heap_.empty()) {
            qtTimer_.stop();
            return;
        }
        const std::int64_t wait = heap_.front().due - wallClock();
        const int ms = wait <= 0 ? 0 : int((wait + 999'999) / 1'000'000);
        if (qtTimer_.isActive() && qtTimer_.remainingTime() <= ms) return;
        qtTimer_.start(ms);
    }

    QElapsedTimer clock_;
    QTimer qtTimer_;
    std::vector<Entry> heap_;
    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::uint64_t sequence_ = 0;
    int armed_ = 0;
    bool manual_ = false;
    std::int64_t manualNow_ = 0;
};

TTimer::TTimer(QObject *owner) : QObject(owner) {
    arm();
}

TTimer::~TTimer() {
    disarm();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    enabled ? arm() : disarm();
}

void TTimer::SetInterval(int milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    disarm();
    arm();
}

void TTimer::arm() {
    if (enabled_ && interval_ > 0 && slot_ < 0) slot_ = TimerScheduler::instance().arm(this);
}

void TTimer::disarm() {
    if (slot_ >= 0) TimerScheduler::instance().disarm(slot_);
    slot_ = -1;
}

namespace TimerTesting {
void UseManualClock(bool manual) {
    TimerScheduler::instance().useManualClock(manual);
}
void AdvanceTimers(int milliseconds) {
    AdvanceTimers(std::chrono::milliseconds(milliseconds));
}
void AdvanceTimers(std::chrono::nanoseconds time) {
    TimerScheduler::instance().advance(time.count());
}
int ArmedTimers() {
    return TimerScheduler::instance().armed();
}
} // namespace TimerTesting
