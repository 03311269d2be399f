/*
 * Keeps a repeating timer armed with a host while it is enabled and its interval is above zero; a
 * held handle marks it as armed.
 */
#include "Timer.h"

#include <utility>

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
    if (milliseconds == interval_.count()) return;
    interval_ = std::chrono::milliseconds(milliseconds);
    disarm();
    arm();
}

void TTimer::Tick() {
    if (TickObserver *observer = Scheduler::CurrentTickObserver())
        observer->UnscheduledTickStarts(this);
    if (OnTimer) OnTimer(this);
    // Asked for again, since the handler may have changed the observer.
    if (TickObserver *observer = Scheduler::CurrentTickObserver()) observer->TickEnds();
}

void TTimer::Scheduled::Tick() {
    if (timer_->OnTimer) timer_->OnTimer(timer_);
}

void TTimer::arm() {
    if (!enabled_ || interval_.count() <= 0 || handle_) return;
    // Remembered because the handle has to go back to the host that gave it, whichever is current
    // by then.
    host_ = &Scheduler::CurrentTimerHost();
    handle_ = host_->Arm(&scheduled_, interval_);
}

void TTimer::disarm() {
    if (handle_) host_->Disarm(std::exchange(handle_, {}));
}
