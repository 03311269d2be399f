#pragma once

#include "store/Database.h"

#include <cstdint>

// Fills a migrated, empty database with `players` players and `runs` runs on the board,
// straight in SQL, in one transaction: for benchmarks of large boards, not through HTTP.
// Runs end in the 30 days before `nowMs`; each player's runs are spread over the lengths.
void FillBoard(Database &database, int players, int runs, std::int64_t nowMs);
