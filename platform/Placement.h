#pragma once

class QWidget;

// Where a new window opens: centred on the monitor of the window that opened it (its owner),
// or, for a window without an owner, such as a program's first, on the monitor under the
// pointer, where the player is. A window larger than that monitor keeps its top-left corner
// on it. On Wayland the compositor places windows, and this leaves them to it.
void CentreOnPlayersMonitor(QWidget *window);
