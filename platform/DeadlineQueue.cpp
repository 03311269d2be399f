/*
 * Arming puts an entry with its slot and generation in a lane or the heap; disarming releases only
 * the slot and leaves the entry behind. NextDue and TakeDue both look through earliest, which
 * discards such leftovers once they reach a head, so even asking can change the queue. TakeDue
 * re-arms before it returns, so a caller can repeat it until it gives nullptr.
 */
#include "DeadlineQueue.h"

#include <algorithm>
#include <cassert>

// Unrolls the ring into one twice its size.
void DeadlineQueue::Lane::grow() {
    // An empty ring starts at 16, then 32, 64: the mask works only for powers of two.
    std::vector<Entry> larger(std::max<std::size_t>(16, 2 * ring_.size()));
    // Oldest first: in a full ring of 16 with its head at 5, entry 5 moves to 0 and entry 4 to 15.
    for (std::size_t i = 0; i < size_; ++i)
        larger[i] = ring_[(head_ + i) & mask_];
    ring_ = std::move(larger);
    mask_ = ring_.size() - 1;
    head_ = 0;
}

TickHandle DeadlineQueue::Arm(TickClient *client, Duration period, TimePoint now) {
    assert(period > Duration::zero());
    const TickHandle handle = slots_.Take(client);
    Slot &s = slots_[handle.slot];
    s.period = period;
    s.lane = laneFor(period);
    push({now + period, sequence_++, handle.slot, handle.generation}, s.lane);
    return handle;
}

void DeadlineQueue::Disarm(TickHandle handle) {
    slots_.Release(handle);
}

bool DeadlineQueue::Armed(TickHandle handle) const {
    return slots_.Live(handle);
}

std::optional<DeadlineQueue::TimePoint> DeadlineQueue::NextDue() {
    const Head head = earliest();
    if (!head.entry) return std::nullopt;
    return head.entry->due;
}

TickClient *DeadlineQueue::TakeDue(TimePoint horizon, TimePoint *deadline) {
    const Head head = earliest();
    if (!head.entry || head.entry->due > horizon) return nullptr;
    // A copy, since the head points into the ring or heap that pop and push change.
    Entry entry = *head.entry;
    pop(head);
    const Slot &s = slots_[entry.slot];
    if (deadline) *deadline = entry.due;
    // Counted from the old deadline, not the horizon: 20 ms due at 100 and taken at 150 goes back
    // at 120, still due.
    entry.due += s.period;
    entry.sequence = sequence_++;
    push(entry, s.lane);
    return s.client;
}

int DeadlineQueue::laneFor(Duration period) {
    for (std::size_t i = 0; i < lanes_.size(); ++i)
        if (lanes_[i].Period() == period) return int(i);
    // Lanes are never removed, so the first four distinct periods keep theirs.
    if (lanes_.size() == kMaxLanes) return kHeap;
    lanes_.emplace_back(period);
    return int(lanes_.size() - 1);
}

// The heads are compared first and only the earliest is looked up in its slot: one look-up
// per tick while no timer has been disarmed.
DeadlineQueue::Head DeadlineQueue::earliest() {
    for (;;) {
        Head head;
        for (Lane &lane : lanes_)
            if (!lane.Empty() && (!head.entry || before(lane.Front(), *head.entry)))
                head = {&lane.Front(), &lane};
        if (!heap_.empty() && (!head.entry || before(heap_.front(), *head.entry)))
            head = {&heap_.front(), nullptr};
        if (!head.entry || slots_.Current(head.entry->slot, head.entry->generation)) return head;
        pop(head); // stale
    }
}

void DeadlineQueue::pop(const Head &head) {
    if (head.lane) {
        head.lane->Pop();
        return;
    }
    // Moves the earliest to the back, where pop_back can drop it.
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.pop_back();
}

void DeadlineQueue::pushHeap(const Entry &entry) {
    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), later);
}
