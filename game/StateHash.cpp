#include "StateHash.h"

#include "GameState.h"
#include "Kugel.h"
#include "Random.h"

namespace {
// Each value, as a 64-bit number, is mixed in by steps that each change every other hash into
// another one (xor, rotation, multiplication by an odd number): one value that differs makes
// the hash differ. Cheap enough for every ball at every second of a 3001-ball game.
class Mix {
  public:
    Mix &operator<<(std::int64_t value) {
        const std::uint64_t h = hash_ ^ std::uint64_t(value);
        hash_ = ((h << 23) | (h >> 41)) * 0x9E3779B97F4A7C15u;
        return *this;
    }
    std::uint64_t Hash() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};
} // namespace

std::uint64_t GameStateHash() {
    const TGameState &g = GameState;
    Mix h;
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
