#pragma once

#include "Types.h"

// The mouse pointer's position on the screen. Asking the display server costs a round
// trip, so a reading is reused for up to a millisecond: fresh enough for every tick,
// cheap enough for thousands of them.
class TMouse {
  public:
    TPoint CursorPos();
    // Moves the pointer (tests and the benchmark park it with this).
    void SetCursorPos(TPoint screen);
};

extern TMouse Mouse;
