#pragma once

#include "Replay.h"

// A replay that stands in for a game of `seconds` with `objects` balls where only the store is
// tested: a whole, readable file with that result, which re-simulates to no such game.
inline TReplay StandInReplay(int seconds, int objects) {
    TReplayBuilder builder(TReplayStart{false, false, 191, 244, 382, 489});
    for (int second = 1; second <= seconds; ++second)
        builder.AddSecondHash(std::uint64_t(second));
    return builder.Finish(std::uint64_t(seconds),
                          {seconds, objects, std::uint64_t(seconds) * 250, TGameEnd::Lost});
}
