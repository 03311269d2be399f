#include "Application.h"
#include "BestTimes.h"
#include "CommandLine.h"
#include "Program.h"
#include "Verify.h"
#include "WorldTable.h"

int main(int argc, char *argv[]) {
    // Decided before the display is opened: a program refused or asked for its help needs none.
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
    if (const std::optional<int> verified = AnswerVerify(argc, argv)) return *verified;
    const std::optional<int> ended = StartProgram(argc, argv);
    const bool started = !ended;
    // Shows the menu and runs the game; when nothing was started, there is no menu to show.
    const int code = started ? Application.Run() : *ended;
    // A result not written yet (another copy held the lock, say) gets its last chance.
    if (started) BestTimes.SaveBeforeExit();
    // The world table waits for nothing: what is not sent is in the outbox for the next start.
    if (started) WorldTable().Stop();
    Application.Finish(code);
    return code;
}
