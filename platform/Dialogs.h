#pragma once

#include "Types.h"

// A modal message with one OK button, titled with the application's title.
void ShowMessage(const String &text);
