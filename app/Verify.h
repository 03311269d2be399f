#pragma once

#include <optional>

// morvane --verify FILE: re-simulates a replay without a display, drawing nothing, and says
// whether it plays again exactly. Prints "seconds=N objects=M ticks=T" and returns 0; or
// names the first clock second whose state differs and returns 1; a file that cannot be used
// returns kUnusableReplay with a line on standard error. Nothing is recorded, no best time is
// written, nothing is shown.
inline constexpr int kReplayDiffers = 1;
inline constexpr int kUnusableReplay = 3;

// Before the application object exists; nothing when the command line does not ask for it.
std::optional<int> AnswerVerify(int &argc, char **argv);
