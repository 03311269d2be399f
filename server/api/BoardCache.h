#pragma once

#include "Api.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <tuple>

// The boards' answers as last made, so that a read costs no query while the board stays as
// it was. An answer is kept with the board's generation it was made at (Database's, moved on
// by this process's own changes) and is used while that generation holds and for at most
// `longest`: changes made by another server on the same database show within that time.
class BoardCache {
  public:
    struct Key {
        int kind = 0;                // BoardKind
        bool page = false;           // the HTML page, else JSON
        int number = 1;              // ?page=N
        std::int64_t windowFrom = 0; // the day's or week's start moves on
        bool operator<(const Key &other) const {
            return std::tie(kind, page, number, windowFrom) <
                   std::tie(other.kind, other.page, other.number, other.windowFrom);
        }
    };
    static constexpr std::chrono::milliseconds longest{1000};
    // More pages than a board is ever read at once: past that, all go.
    static constexpr std::size_t most = 256;

    std::optional<ApiResponse> Find(const Key &key, std::uint64_t generation) const;
    void Keep(const Key &key, std::uint64_t generation, ApiResponse response);

  private:
    struct Entry {
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point made;
        ApiResponse response;
    };
    mutable std::shared_mutex mutex_;
    std::map<Key, Entry> entries_;
};
