#pragma once

#include "Sound.h"

// The game's sound effects. The game asks for one by name the moment its rule fires.
namespace Effect {
inline const String GameStart = "game-start";          // the click that starts a game
inline const String NewBall = "new-ball";              // the clock adds a square
inline const String LostByTouch = "lost-by-touch";     // a square touched the pointer
inline const String LostByLeaving = "lost-by-leaving"; // the pointer left the playground
inline const String NewBestTime = "new-best-time";     // the menu shows a new best time
} // namespace Effect

// Every effect with its sound, a WAV file compiled into the program. The files are made at
// build time by sounds/MakeSounds.cpp.
QList<TSoundEffect> GameEffects();
