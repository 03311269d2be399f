#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Milliseconds since 1970-01-01 00:00 UTC. Tests replace the wall clock to put runs on the
// edges of a day or a week and to age tickets and nonces.
using Clock = std::function<std::int64_t()>;

inline std::int64_t WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline Clock WallClock() {
    return &WallClockMs;
}
