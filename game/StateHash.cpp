#include "StateHash.h"

#include "GameState.h"
#include "Kugel.h"
#include "Random.h"

namespace {
// 64-bit FNV-1a over the values as 8-byte little-endian numbers.
class Fnv {
  public:
    Fnv &operator<<(std::int64_t value) {
        auto v = std::uint64_t(value);
        for (int i = 0; i < 8; ++i, v >>= 8) {
            hash_ ^= v & 0xFF;
            hash_ *= 0x100000001B3u;
        }
        return *this;
    }
    std::uint64_t Hash() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};
} // namespace

std::uint64_t GameStateHash() {
    const TGameState &g = GameState;
    Fnv h;
    h << g.BallCount << g.Seconds << g.HitPending << g.GodMode << g.GodModeUsed << g.RandomColours
      << g.PointerX << g.PointerY << g.MarkerX << g.MarkerY;
    const TRandomState &random = RandomState();
    h << std::int64_t(random.rules) << std::int64_t(random.picture);
    for (int i = 0; i < g.BallCount; ++i) {
        const TKugel *b = g.Balls[std::size_t(i)];
        h << b->vx << b->vy << b->x << b->y << b->xo << b->yo << b->radius << b->Farbe
          << (b->MoveTimer && b->MoveTimer->Enabled());
    }
    return h.Hash();
}
