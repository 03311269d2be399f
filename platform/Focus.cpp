#include "Focus.h"

#include <QWidget>

void ReturnFocusTo(QWidget *window) {
    if (!window || !window->isVisible()) return;
    window->raise();
    // On X11 Qt asks the window manager, or sets the focus itself when there is none. On
    // Wayland it asks the compositor where that offers activation, and otherwise does
    // nothing; neither prints a warning.
    window->activateWindow();
}
