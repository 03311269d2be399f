/*
 * Decides for each read whether a kept answer is given, given and remade, or not used. UseOf holds
 * the rule, Find applies it and marks the entry, and Keep or Abandon ends that mark.
 */
#include "BoardCache.h"

#include <algorithm>
#include <mutex>

BoardCache::Use BoardCache::UseOf(const Entry &entry, std::uint64_t generation,
                                  std::chrono::steady_clock::time_point now) {
    // A cost of 200 ms gives a life of 4 s; 10 ms would give 200 ms, so the 1 s minimum holds.
    const Duration life = std::max<Duration>(longest, entry.cost * costTimes);
    const bool current = entry.generation == generation;
    if (current && now - entry.made <= life) return Use::Give;
    if (!current && entry.cost < slow) return Use::Make;
    return entry.remaking ? Use::Give : Use::Remake;
}

BoardCache::Found BoardCache::Find(const Key &key, std::uint64_t generation) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::shared_lock lock(mutex_);
        const auto found = entries_.find(key);
        if (found == entries_.end()) return {};
        const Use use = UseOf(found->second, generation, now);
        if (use == Use::Give) return {found->second.response, false};
        if (use == Use::Make) return {};
    }
    // To be made again: this reader has it done unless another did first.
    std::unique_lock lock(mutex_);
    // The entry may have been replaced or cleared between the two locks, so it is looked up and
    // judged again.
    const auto found = entries_.find(key);
    if (found == entries_.end()) return {};
    const Use use = UseOf(found->second, generation, now);
    if (use == Use::Make) return {};
    if (use == Use::Remake) found->second.remaking = true;
    return {found->second.response, use == Use::Remake};
}

void BoardCache::Keep(const Key &key, std::uint64_t generation, ApiResponse response,
                      Duration cost) {
    std::unique_lock lock(mutex_);
    // Replacing a kept answer does not empty the map; only a new key on a full one does.
    if (entries_.size() >= most && !entries_.count(key)) entries_.clear();
    entries_[key] = {generation, std::chrono::steady_clock::now(), cost, false,
                     std::move(response)};
}

void BoardCache::Abandon(const Key &key) {
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(key);
    if (found != entries_.end()) found->second.remaking = false;
}
