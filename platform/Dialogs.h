#pragma once

#include "Types.h"

// A modal message with one OK button, titled with the application's title. Once it is
// dismissed, the window that was active before has the focus again.
void ShowMessage(const String &text);
