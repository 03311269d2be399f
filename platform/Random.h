#pragma once

#include <cstdint>

// Two streams of random numbers. The rules draw theirs from one; the picture (the colour
// flash) from the other, so that a game re-simulated without drawing still draws the same
// numbers for its rules. Both are fully specified here, not left to a library, so that a
// game recorded by one build plays the same in any other.

// Uniform integer in 0 .. n-1 from the rules' stream; 0 when n <= 0.
int Random(int n);
// The same from the picture's stream.
int PictureRandom(int n);

// Seeds the rules' stream from the clock.
void Randomize();
// Seeds the rules' stream with a fixed value, for reproducible games, and the picture's
// stream from that value.
void RandSeed(std::uint64_t seed);
// Draws a fresh seed from the rules' stream: a game seeds itself with one when it starts.
std::uint64_t NewSeed();

// The whole state of both streams: a game that is set aside and taken up again (a replay
// shown beside the player's own session) swaps it in and out.
struct TRandomState {
    std::uint64_t rules = 0;
    std::uint64_t picture = 0;
    friend bool operator==(const TRandomState &, const TRandomState &) = default;
};
TRandomState &RandomState();
