#include "Scheduler.h"

#include "Canvas.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>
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
TimerHost *timerHost = nullptr; // another than the scheduler's own, while one is set

std::optional<TimePoint> earlier(std::optional<TimePoint> a, std::optional<TimePoint> b) {
    if (!a || !b) return a ? a : b;
    return std::min(*a, *b);
}

// The forms' frames: which asked for one, of which kind, and when each last showed one.
class Frames {
  public:
    void Add(FrameClient *client) { frames_.push_back({client}); }
    void Remove(FrameClient *client) {
        std::erase_if(frames_, [client](const Frame &f) { return f.client == client; });
    }

    // Notes the request; true when it makes a paced frame pending, which needs a wakeup (input
    // is shown before the loop sleeps again).
    bool Request(FrameClient *client, FrameKind kind) {
        auto it = std::find_if(frames_.begin(), frames_.end(),
                               [client](const Frame &f) { return f.client == client; });
        if (it == frames_.end()) return false;
        const bool wasPending = it->movement || it->input;
        (kind == FrameKind::Input ? it->input : it->movement) = true;
        return !wasPending && kind == FrameKind::Movement;
    }

    // The next moment a frame is due; input is due at once when asked about.
    std::optional<TimePoint> NextDue(TimePoint now, bool withInput) const {
        std::optional<TimePoint> next;
        for (const Frame &f : frames_) {
            if (f.input && withInput) next = earlier(next, now);
            if (f.movement) next = earlier(next, f.shown + f.client->FramePeriod());
        }
        return next;
    }

    // Shows the frames that carry input and, unless only input is asked for, the movement
    // frames due by t. A movement frame shows the input too, so input whose movement frame
    // is due goes out in that. Returns whether it showed any.
    bool Present(TimePoint t, bool inputOnly) {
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

  private:
    struct Frame {
        FrameClient *client;
        TimePoint shown{}; // when its last frame was shown
        bool movement = false;
        bool input = false;
    };
    std::vector<Frame> frames_;
};

// Runs the passes: one Qt timer, always set for the earliest deadline of a tick or a paced
// frame, wakes the event loop for them, and the loop shows input before it sleeps. The tests'
// manual clock runs the same passes at the moments they fall due. Tick deadlines are in the
// timers' virtual time: the clock less shift_.
class Core : public TimerHost {
  public:
    static Core &instance() {
        // Never destroyed: forms and timers may go after the static destructors have run.
        static Core *core = new Core;
        return *core;
    }

    TimePoint now() const { return manual_ ? manualNow_ : Scheduler::Clock::now(); }
    TimePoint timerNow() const { return now() - shift_; }

    TickHandle Arm(TickClient *client, milliseconds period) override {
        hook();
        // Inside a tick, from that tick's deadline: the same whenever the tick ran. Outside,
        // from the moment the event that arms it came: a game's balls and its clock start
        // together, not a few microseconds apart, so that ticks due together run in the
        // order the timers were armed, as they do when the game is played again.
        const TimePoint from = firing_ ? *firing_ : eventTime();
        const TickHandle handle = ticks_.Arm(client, std::max<nanoseconds>(period, 1ms), from);
        rearmUnlessPassing();
        return handle;
    }
    void Disarm(TickHandle handle) override { ticks_.Disarm(handle); }
    int armed() const { return ticks_.ArmedCount(); }

    void add(FrameClient *client) {
        hook();
        frames_.Add(client);
    }
    void remove(FrameClient *client) { frames_.Remove(client); }
    void request(FrameClient *client, FrameKind kind) {
        if (frames_.Request(client, kind)) rearmUnlessPassing();
    }

    void useManualClock(bool manual) {
        manual_ = manual;
        manualNow_ = Scheduler::Clock::now();
        eventTime_.reset();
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

    // The next moment a tick or a frame is due. Input is due at once; the event loop shows
    // it before it sleeps, so the Qt timer need not wake it for that.
    std::optional<TimePoint> nextDeadline(bool withInput) {
        std::optional<TimePoint> tick = ticks_.NextDue();
        if (tick) *tick += shift_;
        return earlier(tick, frames_.NextDue(now(), withInput));
    }

    void onTimeout() {
        pass();
        qtTimer_.stop(); // drop the keep-alive that the ticks may have set
        rearm();
    }

    // The timers' time when the event being handled came: taken at the first arming after
    // the event loop woke or a pass ran, and kept until it sleeps or runs the next pass.
    TimePoint eventTime() {
        if (!eventTime_) eventTime_ = timerNow();
        return *eventTime_;
    }

    void onAboutToBlock() {
        eventTime_.reset();
        if (manual_) return;
        if (frames_.Present(now(), false) || rearmPending_) rearm();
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
    // whose time has come. What the ticks draw answers no input, even in a modal loop that an
    // input handler opened.
    void pass() {
        eventTime_.reset();
        const AnsweringInput noInput(nullptr);
        ++passes_;
        frames_.Present(now(), true);
        fireDueTicks();
        frames_.Present(now(), false);
        --passes_;
    }

    // Fires every timer whose deadline had passed when the pass began, or was less than a
    // millisecond off. Ticks that fall due during the pass wait for the next one, and a long
    // pass hands the event loop back after a slice of work, so that input and painting still
    // get their turn when thousands of ticks fall due together. A tick may open a modal loop;
    // the Qt timer is kept running meanwhile, so the other timers go on ticking inside it.
    //
    // When the earliest deadline is more than a stall behind, the timers' virtual time is
    // moved back to a stall behind it: every timer pauses alike, and the order of the ticks
    // stays that of their schedule.
    void fireDueTicks() {
        if (const std::optional<TimePoint> next = ticks_.NextDue();
            next && *next < timerNow() - kStall)
            shift_ = now() - kStall - *next;
        const TimePoint t = timerNow();
        const TimePoint horizon = t + kEarly - 1ns;
        const TimePoint sliceEnd = Scheduler::Clock::now() + kSlice;
        for (;;) {
            if (!manual_ && Scheduler::Clock::now() > sliceEnd) return;
            TimePoint due;
            TickClient *client = ticks_.TakeDue(horizon, &due);
            if (!client) return;
            if (!manual_ && !qtTimer_.isActive()) qtTimer_.start(0);
            const std::optional<TimePoint> outer = std::exchange(firing_, due);
            if (tickObserver) tickObserver->TickStarts();
            client->Tick();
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

    DeadlineQueue ticks_;
    nanoseconds shift_{0};               // how long the timers' virtual time has stood still
    std::optional<TimePoint> firing_;    // the deadline of the tick running, in virtual time
    std::optional<TimePoint> eventTime_; // when the event being handled came, in virtual time
    Frames frames_;
    QTimer qtTimer_;
    QPointer<QAbstractEventDispatcher> hooked_;
    TimePoint armedFor_{};
    int passes_ = 0; // passes running, nested ones included
    bool rearmPending_ = false;
    bool manual_ = false;
    TimePoint manualNow_{};
};
} // namespace

namespace Scheduler {
Clock::time_point Now() {
    return Core::instance().now();
}
TimerHost *SetTimerHost(TimerHost *host) {
    return std::exchange(timerHost, host);
}
TimerHost &CurrentTimerHost() {
    return timerHost ? *timerHost : Core::instance();
}
Clock::time_point TimerNow() {
    return Core::instance().timerNow();
}
TickObserver *SetTickObserver(TickObserver *observer) {
    return std::exchange(tickObserver, observer);
}
TickObserver *CurrentTickObserver() {
    return tickObserver;
}
} // namespace Scheduler

FrameClient::FrameClient() {
    Core::instance().add(this);
}

FrameClient::~FrameClient() {
    Core::instance().remove(this);
}

void FrameClient::RequestFrame(FrameKind kind) {
    Core::instance().request(this, kind);
}

namespace SchedulerTesting {
void UseManualClock(bool manual) {
    Core::instance().useManualClock(manual);
}
void AdvanceTime(nanoseconds time) {
    Core::instance().advance(time);
}
void AdvanceTimeLate(nanoseconds time, nanoseconds lateness) {
    Core::instance().advanceLate(time, lateness);
}
int ArmedTimers() {
    return Core::instance().armed();
}
} // namespace SchedulerTesting
