#include "Application.h"
#include "BestTimes.h"
#include "CommandLine.h"
#include "Program.h"

int main(int argc, char *argv[]) {
    if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv)) return *answered;
    const bool started = StartProgram(argc, argv);
    // Shows the menu and runs the game; when nothing was started, only ends the Qt
    // application that Initialize made.
    const int code = Application.Run();
    // A result not written yet (another copy held the lock, say) gets its last chance.
    if (started) BestTimes.SaveBeforeExit();
    return started ? code : kBadCommandLine;
}
