#pragma once

#include "Replay.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <random>

// Damages replay files the ways files get damaged or forged: cut short, bits flipped, counts
// and sizes made huge, another version, a wrong checksum, and damage inside a chunk or the
// result with the checksum made right again. Seeded: the same seed damages the same way.
class ReplayMutator {
  public:
    explicit ReplayMutator(std::uint64_t seed) : rng_(seed) {}

    struct Mutant {
        QByteArray bytes;
        QString how;
        // The checksum no longer matches (or the header is wrong): the file must be refused.
        bool mustBeRefused = false;
        // A well-formed file of another game (a longer one claimed, a hash or the seed
        // changed): refused, or a re-simulation parts from it.
        bool forged = false;
    };
    Mutant Mutate(const QByteArray &file);

  private:
    int below(int n) { return int(rng_() % std::uint64_t(n)); }
    std::uint64_t huge();

    std::mt19937_64 rng_;
};

// Puts the checksum right after the bytes behind it have changed.
void FixChecksum(QByteArray &file);
