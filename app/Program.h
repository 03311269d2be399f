#pragma once

#include <optional>

// Program start up to the event loop: the application object, its title and icon, and the
// menu as the main window, or the viewer of the replay the command line names. main then runs
// the event loop. Returns the exit code when the program ends here, having shown no window
// but a message: kBadCommandLine when the command line holds something the game does not
// take, kUnusableReplay when the replay cannot be watched.
std::optional<int> StartProgram(int &argc, char **argv);
