#pragma once

#include <cstdint>

// Uniform integer in 0 .. n-1; 0 when n <= 0.
int Random(int n);
// Seeds the generator from the clock.
void Randomize();
// Seeds the generator with a fixed value, for reproducible games.
void RandSeed(std::uint64_t seed);
