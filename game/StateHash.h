#pragma once

#include <cstdint>

// A hash of everything the rules and the picture carry from one tick to the next: the game's
// counters and flags, the pointer and the marker, both random streams and every ball of the
// table. A replay keeps it for every clock second; a re-simulation that differs anywhere
// differs here at the next second.
std::uint64_t GameStateHash();
