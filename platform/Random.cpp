#include "Random.h"

#include <chrono>

namespace {
TRandomState state;

// SplitMix64: a 64-bit counter stepped by the golden ratio and mixed. Small, fast and of
// good quality for a game; its state is one number.
std::uint64_t next(std::uint64_t &s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Uniform in 0 .. n-1 without bias: the high half of a 128-bit product, drawing again in the
// rare case that the low half falls in the short range (Lemire's method).
int below(std::uint64_t &s, int n) {
    if (n <= 0) return 0;
    const auto bound = std::uint64_t(n);
    unsigned __int128 product = static_cast<unsigned __int128>(next(s)) * bound;
    if (std::uint64_t(product) < bound) {
        const std::uint64_t threshold = (0 - bound) % bound;
        while (std::uint64_t(product) < threshold)
            product = static_cast<unsigned __int128>(next(s)) * bound;
    }
    return int(product >> 64);
}
} // namespace

int Random(int n) {
    return below(state.rules, n);
}

int PictureRandom(int n) {
    return below(state.picture, n);
}

void Randomize() {
    RandSeed(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
             std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void RandSeed(std::uint64_t seed) {
    state.rules = seed;
    // Another point of the same sequence's mixing, far from the rules' own.
    std::uint64_t s = seed ^ 0x5851F42D4C957F2Du;
    state.picture = next(s);
}

std::uint64_t NewSeed() {
    return next(state.rules);
}

TRandomState &RandomState() {
    return state;
}
