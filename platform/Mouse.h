#pragma once

#include "Types.h"

#include <chrono>

// The mouse pointer's position on the screen. Asking the display server costs a round
// trip, and a ball asks at every tick. So a reading is reused for up to a millisecond,
// and while the pointer is over one of our windows its position is taken from the pointer
// events the window system sends that window, with the server asked only when they have
// been silent for a while.
class TMouse {
  public:
    TPoint CursorPos();
    // Moves the pointer (tests and the benchmark park it with this).
    void SetCursorPos(TPoint screen);
    // Starts taking the position from our windows' pointer events, on window systems that
    // report every move (X11). Elsewhere the pointer may move without an event, and the
    // server is asked every time.
    void FollowWindowEvents();
};

extern TMouse Mouse;

namespace MouseTesting {
// Follows our windows' pointer events whatever the window system, trusting the last one for
// the given time on the scheduler's clock; or stops following them.
void FollowWindowEvents(bool follow, std::chrono::milliseconds trust = std::chrono::seconds(1));
// How often the display server has been asked where the pointer is.
long ServerReads();
} // namespace MouseTesting
