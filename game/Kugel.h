#pragma once

#include "Colors.h"
#include "Timer.h"
#include "Types.h"

#include <cstdint>

// Which wall a ball hit on its last move.
enum WallCode : std::int8_t { wcTop = 1, wcRight = 2, wcBottom = 3, wcLeft = 4, wcNone = 5 };

// Half the side of the open square around the pointer that a ball must not touch.
constexpr int CatchHalfSize = 15;

// A ball: a filled square that moves on its own timer, bounces off the playground's
// walls, watches the pointer and draws itself straight onto the playground. The game
// that created it releases it with deleteLater once the game has ended, so that a tick
// still on its way out never runs on a released ball.
class TKugel : public TObject {
  public:
    TKugel(); // placed at once
    ~TKugel() override;

    // Balls alive right now, released or not yet.
    static int Alive() { return alive_; }

    void RandomCreate();
    void Start();
    void TimerMovement(TObject *Sender);
    WallCode IsCollision();
    void Draw();
    void StopMovement();
    bool PointerHitTest() const;

    int vx = 0, vy = 0;
    int x = 0, y = 0;
    int xo = 0, yo = 0; // where it was drawn last
    std::int8_t radius = 0;
    TTimer *MoveTimer = nullptr;
    TColor Farbe = 0;

  private:
    static inline int alive_ = 0;
};

// Puts the pointer's position, in the playground's client coordinates, into GameState's
// PointerX and PointerY. The playground's outside gives it: for the player, Mouse's position
// from the last pointer event of one of our windows or from a recent reading of the display
// server, not necessarily from a new one; in a replay, the recorded one.
void PointerPosition();
