#pragma once

#include <QString>
#include <optional>

// The game's command line. It takes -h/--help, -v/--version, --mute, --verify FILE,
// --server URL and --player NAME (the world table for one run), one replay
// file to watch, and the options Qt takes for itself (-platform, -display...); anything else
// is a mistake, reported before any window opens.

// Exit code of a command line the game does not understand.
inline constexpr int kBadCommandLine = 2;

// Before the application object exists, so without a display: answers --help and
// --version on standard output, and refuses what neither the game nor Qt takes in one line
// on standard error. Returns the exit code when the program ends here.
std::optional<int> AnswerCommandLine(int argc, char **argv);

// The replay file after --verify, when the command line asks to check one (empty when it
// names none).
std::optional<QString> VerifyArgument(int argc, char **argv);

// What the command line asks of the game that starts.
struct TCommandLineOptions {
    bool Mute = false; // no sound in this run (the setting stays as it is)
    QString Replay;    // a replay file to watch instead of the menu
    QString Server;    // the world table for this run (the setting stays as it is)
    QString Player;    // the name on it for this run
};

// Once the application object has taken Qt's own options out of argv: whatever is left is
// not for this platform (-display on Wayland, say). Says so in one line on standard error
// and returns false. Else fills in `options` when given.
bool AcceptRemainingArguments(int argc, char **argv, TCommandLineOptions *options = nullptr);
