/*
 * Keeps periodic ticks in a list of instants sorted by deadline and runs them one at a time when
 * asked. Arming pushes an entry that names a slot and its generation; running takes the first live
 * entry, pushes its successor one period later and then calls the client. Disarming releases the
 * slot but leaves its entries in the list, where NextDue steps over them as stale. RunFound checks
 * nothing itself, so NextDue must have just left a live entry at the front.
 */
#include "VirtualTimers.h"

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

TickHandle VirtualTimers::Arm(TickClient *client, std::chrono::milliseconds period) {
    const TickHandle handle = slots_.Take(client);
    Slot &s = slots_[handle.slot];
    s.period = std::max<Time>(period, 1ms);
    // Inside a tick the period counts from that tick's own deadline: 20 ms armed during the tick
    // at 40 ms falls due at 60 ms. now_ may be later by then, if the tick has itself run further
    // ones.
    push((firing_ ? *firing_ : now_) + s.period, {handle.slot, handle.generation});
    return handle;
}

void VirtualTimers::Disarm(TickHandle handle) {
    slots_.Release(handle);
}

void VirtualTimers::push(Time due, Entry e) {
    // Most pushes go to the last instant or the one before it.
    auto it = instants_.end();
    while (it != instants_.begin() && std::prev(it)->due > due)
        --it;
    if (it != instants_.begin() && std::prev(it)->due == due) {
        std::prev(it)->entries.push_back(e);
        return;
    }
    Instant instant{due, {}, 0};
    if (!spare_.empty()) {
        instant.entries = std::move(spare_.back());
        spare_.pop_back();
    }
    instant.entries.push_back(e);
    instants_.insert(it, std::move(instant));
}

std::optional<VirtualTimers::Time> VirtualTimers::NextDue() {
    while (!instants_.empty()) {
        Instant &first = instants_.front();
        while (first.next < first.entries.size() && stale(first.entries[first.next]))
            ++first.next;
        if (first.next < first.entries.size()) return first.due;
        first.entries.clear();
        spare_.push_back(std::move(first.entries));
        instants_.erase(instants_.begin());
    }
    return std::nullopt;
}

bool VirtualTimers::RunNext(Time limit) {
    const std::optional<Time> due = NextDue();
    if (!due || *due > limit) return false;
    RunFound();
    return true;
}

void VirtualTimers::RunFound() {
    Instant &first = instants_.front();
    const Time due = first.due;
    // The entry is copied and `next` moved on before push, which may insert an instant and so
    // invalidate `first`.
    const Entry e = first.entries[first.next++];
    Slot &s = slots_[e.slot];
    // Next period's entry first, as the scheduler does: what the tick arms comes after it.
    push(due + s.period, e);
    now_ = due;
    TickClient *client = s.client;
    const std::optional<Time> outer = std::exchange(firing_, due);
    client->Tick();
    firing_ = outer;
}
