#include "Timer.h"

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

void TTimer::arm() {
    if (enabled_ && interval_.count() > 0 && handle_ < 0) {
        host_ = &Scheduler::CurrentTimerHost();
        handle_ = host_->Arm(this, interval_);
    }
}

void TTimer::disarm() {
    if (handle_ >= 0) host_->Disarm(handle_);
    handle_ = -1;
}

void TTimer::Tick() {
    if (TickObserver *observer = Scheduler::CurrentTickObserver())
        observer->UnscheduledTickStarts(this);
    if (OnTimer) OnTimer(this);
    if (TickObserver *observer = Scheduler::CurrentTickObserver()) observer->TickEnds();
}
