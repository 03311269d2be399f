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
    if (enabled_ && interval_.count() > 0 && handle_ < 0)
        handle_ = Scheduler::ArmTimer(this, interval_);
}

void TTimer::disarm() {
    if (handle_ >= 0) Scheduler::DisarmTimer(handle_);
    handle_ = -1;
}
