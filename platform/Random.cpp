#include "Random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937_64 &engine() {
    static std::mt19937_64 e{0};
    return e;
}
} // namespace

int Random(int n) {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine());
}

void Randomize() {
    RandSeed(std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void RandSeed(std::uint64_t seed) {
    engine().seed(seed);
}
