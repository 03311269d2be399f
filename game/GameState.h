#pragma once

#include <QPointer>
#include <array>

class TForm1;
class TKugel;

// Everything the game shares between the playground, its balls and the menu.
struct TGameState {
    static constexpr int Capacity = 3001;
    static constexpr int StartingBalls = 5; // a game starts with these; the clock adds the rest

    // The playground the balls draw on and measure against; empty once it has been released.
    QPointer<TForm1> Form1;
    std::array<TKugel *, Capacity> Balls{}; // the running game's balls, in order of creation
    int BallCount = 0;                      // 0 while no game runs
    int Seconds = 0;
    bool HitPending = false;     // touched or left; the balls have not reacted yet
    bool LeftPlayground = false; // leaving raised HitPending, not a touch: a loss is by leaving
    // The playground's last word on the pointer was that it left: no move or click since.
    bool PointerOut = false;
    // God mode switched off while the pointer is out loses as leaving would; not so under the
    // older rules of some replays (Replay.h).
    bool GodModeOffOutsideLoses = true;
    bool GodMode = false;
    bool GodModeUsed = false; // god mode was on at some moment of the running game
    bool RandomColours = false;
    int PointerX = 0, PointerY = 0; // pointer in playground client coordinates
    int MarkerX = 0, MarkerY = 0;   // centre of the red marker last drawn
};

extern TGameState GameState;
