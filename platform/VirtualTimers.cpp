#include "VirtualTimers.h"

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

TickHandle VirtualTimers::Arm(TickClient *client, std::chrono::milliseconds period) {
    return queue_.Arm(client, std::max<Time>(period, 1ms), at(firing_ ? *firing_ : now_));
}

void VirtualTimers::Disarm(TickHandle handle) {
    queue_.Disarm(handle);
}

std::optional<VirtualTimers::Time> VirtualTimers::NextDue() {
    const std::optional<DeadlineQueue::TimePoint> due = queue_.NextDue();
    if (!due) return std::nullopt;
    return *due - DeadlineQueue::TimePoint{};
}

bool VirtualTimers::RunNext(Time limit) {
    const std::optional<Time> due = NextDue();
    if (!due || *due > limit) return false;
    RunFound();
    return true;
}

void VirtualTimers::RunFound() {
    DeadlineQueue::TimePoint due;
    TickClient *client = queue_.TakeDue(DeadlineQueue::TimePoint::max(), &due);
    now_ = due - DeadlineQueue::TimePoint{};
    const std::optional<Time> outer = std::exchange(firing_, now_);
    client->Tick();
    firing_ = outer;
}
