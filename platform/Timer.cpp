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
    if (OnTimer) OnTimer(this);
}

void TTimer::arm() {
    if (enabled_ && interval_.count() > 0 && !handle_) handle_ = Scheduler::Arm(this, interval_);
}

void TTimer::disarm() {
    Scheduler::Disarm(std::exchange(handle_, {}));
}
