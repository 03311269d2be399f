#pragma once

class QWidget;

// Gives the keyboard focus back to the window that was active before a modal window opened,
// and raises it, once the modal window has closed, as desktop toolkits do after a dialog.
// Left to itself the window manager may pass the focus to a window that is closing in the
// same moment, and then to none. Does nothing when that window has gone or been hidden
// meanwhile (pass it as a QPointer).
void ReturnFocusTo(QWidget *window);
