#pragma once

// Program start up to the event loop: the application object, its title and icon, and the
// menu as the main window. main then runs the event loop. Returns false, having made no
// window, when the command line holds something the game does not take.
bool StartProgram(int &argc, char **argv);
