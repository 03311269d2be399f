#include "BoardCache.h"

#include <mutex>

std::optional<ApiResponse> BoardCache::Find(const Key &key, std::uint64_t generation) const {
    std::shared_lock lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.generation != generation ||
        std::chrono::steady_clock::now() - found->second.made > longest)
        return std::nullopt;
    return found->second.response;
}

void BoardCache::Keep(const Key &key, std::uint64_t generation, ApiResponse response) {
    std::unique_lock lock(mutex_);
    if (entries_.size() >= most && !entries_.count(key)) entries_.clear();
    entries_[key] = {generation, std::chrono::steady_clock::now(), std::move(response)};
}
