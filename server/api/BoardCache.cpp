#include "BoardCache.h"

#include <mutex>

std::optional<ApiResponse> BoardCache::Find(const Key &key, std::uint64_t generation) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::shared_lock lock(mutex_);
        const auto found = entries_.find(key);
        if (found == entries_.end() || found->second.generation != generation) return std::nullopt;
        const Entry &entry = found->second;
        if (now - entry.made <= longest || (entry.remaking && now - *entry.remaking <= longest))
            return entry.response;
    }
    // Old: this reader makes it again unless another went first.
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.generation != generation) return std::nullopt;
    Entry &entry = found->second;
    if (now - entry.made <= longest || (entry.remaking && now - *entry.remaking <= longest))
        return entry.response;
    entry.remaking = now;
    return std::nullopt;
}

void BoardCache::Keep(const Key &key, std::uint64_t generation, ApiResponse response) {
    std::unique_lock lock(mutex_);
    if (entries_.size() >= most && !entries_.count(key)) entries_.clear();
    entries_[key] = {generation, std::chrono::steady_clock::now(), std::nullopt,
                     std::move(response)};
}
