#include "Scheduler.h"

#include "Timer.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using TimePoint = Scheduler::Clock::time_point;

namespace {
// The longest run of ticks before the event loop gets its turn again.
constexpr nanoseconds kSlice = 2ms;
// The Qt timer wakes us to the millisecond, so work due less than that after a pass would
// come up to a millisecond late on a wakeup of its own. It runs in the pass instead, less
// than that early, and work that falls due close together shares a wakeup.
constexpr nanoseconds kEarly = 1ms;
// Ticks up to this late catch up; when the program stalled for longer, the timers' virtual
// time stands still for the rest, so that the game pauses rather than jumps.
constexpr nanoseconds kStall = 50ms;

TickObserver *tickObserver = nullptr;

// One Qt timer, always set for the earliest deadline of a tick or a paced frame, drives a
// binary heap of tick deadlines and the few forms' frames. A disarmed timer's heap entry
// stays behind and is skipped when it surfaces: each slot carries a generation that an
// entry must match. Tick deadlines are in virtual time: the clock less shift_.
class Core : public TimerHost {
  public:
    static Core &instance() {
        // Never destroyed: forms and timers may go after the static destructors have run.
        static Core *core = new Core;
        return *core;
    }

    TimePoint now() const { return manual_ ? manualNow_ : Scheduler::Clock::now(); }
    TimePoint timerNow() const { return now() - shift_; }

    // Timers.

    int Arm(TTimer *timer, milliseconds period) override {
        hook();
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
        s.period = std::max<nanoseconds>(period, 1ms);
        // Inside a tick, from that tick's deadline: the same whenever the tick ran.
        const TimePoint from = firing_ ? *firing_ : timerNow();
        push({from + s.period, sequence_++, slot, s.generation});
        ++armed_;
        rearmUnlessPassing();
        return slot;
    }

    void Disarm(int slot) override {
        Slot &s = slots_[std::size_t(slot)];
        s.timer = nullptr;
        ++s.generation;
        free_.push_back(slot);
        --armed_;
    }

    int armed() const { return armed_; }

    // Frames.

    void add(FrameClient *client) {
        hook();
        frames_.push_back({client});
    }

    void remove(FrameClient *client) {
        std::erase_if(frames_, [client](const Frame &f) { return f.client == client; });
    }

    void request(FrameClient *client, FrameKind kind) {
        Frame *f = find(client);
        if (!f) return;
        const bool wasPending = f->movement || f->input;
        (kind == FrameKind::Input ? f->input : f->movement) = true;
        // A paced frame needs a wakeup; input is shown before the loop sleeps again.
        if (!wasPending && kind == FrameKind::Movement) rearmUnlessPassing();
    }

    // Manual clock.

    void useManualClock(bool manual) {
        manual_ = manual;
        manualNow_ = Scheduler::Clock::now();
        qtTimer_.stop();
        if (!manual_) rearm();
    }

    void advance(nanoseconds time) {
        const TimePoint target = manualNow_ + time;
        for (std::optional<TimePoint> next = nextDeadline(true); next && *next <= target;
             next = nextDeadline(true)) {
            manualNow_ = std::max(manualNow_, *next);
            pass();
        }
        // A tick may have advanced the clock further from inside a modal loop.
        manualNow_ = std::max(manualNow_, target);
        pass();
    }

    void advanceLate(nanoseconds time, nanoseconds lateness) {
        const TimePoint target = manualNow_ + time;
        while (manualNow_ < target) {
            manualNow_ = std::min(target, manualNow_ + lateness);
            pass();
        }
    }

  private:
    struct Entry {
        TimePoint due;
        std::uint64_t sequence; // equal deadlines fire in the order they were armed
        int slot;
        std::uint32_t generation;
    };
    struct Slot {
        TTimer *timer = nullptr;
        nanoseconds period{};
        std::uint32_t generation = 0;
    };
    struct Frame {
        FrameClient *client;
        TimePoint shown{}; // when its last frame was shown
        bool movement = false;
        bool input = false;
    };
    static bool later(const Entry &a, const Entry &b) {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }

    Core() {
        qtTimer_.setSingleShot(true);
        qtTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&qtTimer_, &QTimer::timeout, [this] { onTimeout(); });
    }

    // Input is shown when the event loop has handled what was waiting and is about to sleep.
    void hook() {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || dispatcher == hooked_) return;
        hooked_ = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &qtTimer_,
                         [this] { onAboutToBlock(); });
    }

    Frame *find(FrameClient *client) {
        auto it = std::find_if(frames_.begin(), frames_.end(),
                               [client](const Frame &f) { return f.client == client; });
        return it == frames_.end() ? nullptr : &*it;
    }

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
    void dropStale() {
        while (!heap_.empty() && stale(heap_.front()))
            pop();
    }

    // The next moment a tick or a frame is due. Input is due at once; the event loop shows
    // it before it sleeps, so the Qt timer need not wake it for that.
    std::optional<TimePoint> nextDeadline(bool withInput) {
        dropStale();
        std::optional<TimePoint> next;
        auto consider = [&next](TimePoint t) { next = std::min(next.value_or(t), t); };
        if (!heap_.empty()) consider(heap_.front().due + shift_);
        for (const Frame &f : frames_) {
            if (f.input && withInput) consider(now());
            if (f.movement) consider(f.shown + f.client->FramePeriod());
        }
        return next;
    }

    void onTimeout() {
        pass();
        qtTimer_.stop(); // drop the keep-alive that the ticks may have set
        rearm();
    }

    void onAboutToBlock() {
        if (manual_) return;
        if (presentFrames(now(), false) || rearmPending_) rearm();
    }

    // A pass sets the Qt timer when it ends. One that is suspended in a modal loop opened by
    // a tick has it set there by the passes of the modal loop, or before that loop sleeps.
    void rearmUnlessPassing() {
        if (passes_ > 0)
            rearmPending_ = true;
        else
            rearm();
    }

    // Input first, so that no tick draws over it unseen; then the ticks; then the frames
    // whose time has come.
    void pass() {
        ++passes_;
        presentFrames(now(), true);
        fireDueTicks();
        presentFrames(now(), false);
        --passes_;
    }

    // Shows the frames that carry input and, unless only input is asked for, the movement
    // frames due by now. A movement frame shows the input too, so input whose movement frame
    // is due goes out in that. Returns whether it showed any.
    bool presentFrames(TimePoint t, bool inputOnly) {
        bool shown = false;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            Frame &f = frames_[i];
            const bool movementDue = f.movement && f.shown + f.client->FramePeriod() <= t + kEarly;
            if (movementDue && (f.input || !inputOnly)) {
                f.input = f.movement = false;
                f.shown = t;
                f.client->PresentFrame(FrameKind::Movement);
                shown = true;
            } else if (f.input) {
                f.input = false;
                f.client->PresentFrame(FrameKind::Input);
                shown = true;
            }
        }
        return shown;
    }

    // Fires every timer whose deadline had passed when the pass began, or was less than a
    // millisecond off. Ticks that fall due during the pass wait for the next one, and a long
    // pass hands the event loop back after a slice of work, so that input and painting still
    // get their turn when thousands of ticks fall due together. A tick may open a modal loop;
    // the Qt timer is kept running meanwhile, so the other timers go on ticking inside it.
    void fireDueTicks() {
        dropStale();
        if (!heap_.empty() && heap_.front().due < timerNow() - kStall)
            shift_ = now() - kStall - heap_.front().due;
        const TimePoint t = timerNow();
        const TimePoint horizon = t + kEarly - 1ns;
        const TimePoint sliceEnd = Scheduler::Clock::now() + kSlice;
        for (;;) {
            if (!manual_ && Scheduler::Clock::now() > sliceEnd) return;
            dropStale();
            if (heap_.empty() || heap_.front().due > horizon) return;
            Entry e = pop();
            Slot &s = slots_[std::size_t(e.slot)];
            const TimePoint due = e.due;
            e.due += s.period;
            e.sequence = sequence_++;
            push(e);
            if (!manual_ && !qtTimer_.isActive()) qtTimer_.start(0);
            TTimer *timer = s.timer;
            const std::optional<TimePoint> outer = std::exchange(firing_, due);
            if (tickObserver) tickObserver->TickStarts();
            if (timer->OnTimer) timer->OnTimer(timer);
            if (tickObserver) tickObserver->TickEnds();
            firing_ = outer;
        }
    }

    void rearm() {
        rearmPending_ = false;
        if (manual_) return;
        const std::optional<TimePoint> next = nextDeadline(false);
        if (!next) {
            qtTimer_.stop();
            return;
        }
        if (qtTimer_.isActive() && armedFor_ == *next) return;
        armedFor_ = *next;
        const nanoseconds wait = std::max<nanoseconds>(*next - Scheduler::Clock::now(), 0ns);
        qtTimer_.start(std::chrono::ceil<milliseconds>(wait));
    }

    QTimer qtTimer_;
    QPointer<QAbstractEventDispatcher> hooked_;
    nanoseconds shift_{0};            // how long the timers' virtual time has stood still
    std::optional<TimePoint> firing_; // the deadline of the tick running, in virtual time
    TimePoint armedFor_{};
    std::vector<Entry> heap_;
    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::vector<Frame> frames_;
    std::uint64_t sequence_ = 0;
    int armed_ = 0;
    int passes_ = 0; // passes running, nested ones included
    bool rearmPending_ = false;
    bool manual_ = false;
    TimePoint manualNow_{};
};
} // namespace

Scheduler::Clock::time_point Scheduler::Now() {
    return Core::instance().now();
}

namespace {
TimerHost *timerHost = nullptr;
} // namespace

TimerHost *Scheduler::SetTimerHost(TimerHost *host) {
    return std::exchange(timerHost, host);
}

TimerHost &Scheduler::CurrentTimerHost() {
    return timerHost ? *timerHost : Core::instance();
}

Scheduler::Clock::time_point Scheduler::TimerNow() {
    return Core::instance().timerNow();
}

TickObserver *Scheduler::SetTickObserver(TickObserver *observer) {
    return std::exchange(tickObserver, observer);
}

TickObserver *Scheduler::CurrentTickObserver() {
    return tickObserver;
}

FrameClient::FrameClient() {
    Core::instance().add(this);
}

FrameClient::~FrameClient() {
    Core::instance().remove(this);
}

void FrameClient::RequestFrame(FrameKind kind) {
    Core::instance().request(this, kind);
}

namespace TimerTesting {
void UseManualClock(bool manual) {
    Core::instance().useManualClock(manual);
}
void AdvanceTimers(nanoseconds time) {
    Core::instance().advance(time);
}
void AdvanceTimersLate(nanoseconds time, nanoseconds lateness) {
    Core::instance().advanceLate(time, lateness);
}
int ArmedTimers() {
    return Core::instance().armed();
}
} // namespace TimerTesting
