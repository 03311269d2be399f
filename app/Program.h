#pragma once

// Program start up to the event loop: the application object, its title and icon, and the
// menu as the main window. main then runs the event loop.
void StartProgram(int &argc, char **argv);
