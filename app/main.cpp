#include "Application.h"
#include "CommandLine.h"
#include "Program.h"
#include "Verify.h"

int main(int argc, char *argv[]) {
    if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv)) return *answered;
    if (const std::optional<int> verified = AnswerVerify(argc, argv)) return *verified;
    const bool started = StartProgram(argc, argv);
    // Shows the menu and runs the game; when nothing was started, only ends the Qt
    // application that Initialize made.
    const int code = Application.Run();
    return started ? code : kBadCommandLine;
}
