#pragma once

#include "Api.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>

// The boards' answers as last made, so that a read costs no query while the board stays as
// it was. An answer is kept with the board's generation it was made at (Database's, moved on
// by this process's own changes) and with what it cost to make.
// - While the generation holds it is given for `longest`, or for `costTimes` its cost when
//   that is longer: changes made by another server on the same database show after that, and
//   a board whose query is long (a million runs) is not asked for again and again.
// - Past that, or once the generation moved on, the one kept is still given, and the first
//   reader to find it so is told to have it made again (by a thread of its own, so that no
//   reader waits for the query, however long it takes under load). After a change of this
//   server's own that holds only for answers slower than `slow`: a quick board shows the
//   change at the next read, made by the reader.
// - A query that fails says so (Abandon), and the next reader has it made.
class BoardCache {
  public:
    struct Key {
        int kind = 0;                // BoardKind
        std::string language;        // the page's language ("de"); empty: JSON
        int number = 1;              // ?page=N
        std::int64_t windowFrom = 0; // the day's or week's start moves on
        bool operator<(const Key &other) const {
            return std::tie(kind, language, number, windowFrom) <
                   std::tie(other.kind, other.language, other.number, other.windowFrom);
        }
    };
    using Duration = std::chrono::steady_clock::duration;
    static constexpr std::chrono::milliseconds longest{1000};
    static constexpr int costTimes = 20;
    static constexpr std::chrono::milliseconds slow{50};
    // More pages than a board is ever read at once: past that, all go.
    static constexpr std::size_t most = 256;

    struct Found {
        // Nothing: the caller is to make the answer and Keep it.
        std::optional<ApiResponse> response;
        // The caller is to have it made again and kept (or Abandon it).
        bool remake = false;
    };
    Found Find(const Key &key, std::uint64_t generation);
    void Keep(const Key &key, std::uint64_t generation, ApiResponse response, Duration cost);
    // The answer to be made again could not be.
    void Abandon(const Key &key);

  private:
    struct Entry {
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point made;
        Duration cost{};
        bool remaking = false; // a reader is making it again
        ApiResponse response;
    };
    enum class Use { Give, Remake, Make };
    static Use UseOf(const Entry &entry, std::uint64_t generation,
                     std::chrono::steady_clock::time_point now);

    std::shared_mutex mutex_;
    std::map<Key, Entry> entries_;
};
