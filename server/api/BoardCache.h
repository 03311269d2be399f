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
// by this process's own changes) and is used while that generation holds. Changes made by
// another server on the same database are not known here: an answer older than `longest` is
// made again, by one reader, while the others are still given the one kept, so that no
// reader but one waits for the query; that reader has `longest` again before another takes
// over, should its query fail.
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

    // Nothing when the caller is to make the answer and Keep it.
    std::optional<ApiResponse> Find(const Key &key, std::uint64_t generation);
    void Keep(const Key &key, std::uint64_t generation, ApiResponse response);

  private:
    struct Entry {
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point made;
        // When a reader went to make it again, if one did.
        std::optional<std::chrono::steady_clock::time_point> remaking;
        ApiResponse response;
    };
    std::shared_mutex mutex_;
    std::map<Key, Entry> entries_;
};
