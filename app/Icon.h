#pragma once

// The program's one icon, compiled into it, and the desktop entry that launches it.
inline constexpr const char *kIconResource = ":/morvane/morvane.svg";
inline constexpr const char *kDesktopEntry = "morvane";
