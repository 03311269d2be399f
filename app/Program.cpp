#include "Program.h"

#include "Application.h"
#include "BestTimes.h"
#include "CommandLine.h"
#include "Icon.h"
#include "Language.h"
#include "OpenAlSound.h"
#include "SoundSwitch.h"
#include "Verify.h"
#include "WorldTable.h"
#include "uMenue.h"
#include "uReplayViewer.h"

std::optional<int> StartProgram(int &argc, char **argv) {
    PrepareOpenAlSoft("Morvane", kDesktopEntry);
    Application.Initialize(argc, argv);
    UsePlayersLanguage();
    TCommandLineOptions options;
    if (!AcceptRemainingArguments(argc, argv, &options)) return kBadCommandLine;
    Application.MainFormOnTaskBar = true;
    Application.Title = "Mor-Vane";
    Application.SetIcon(kIconResource, kDesktopEntry);
    if (!options.Replay.isEmpty()) {
        // Watching a file, as a file manager opens one: the viewer is the program's window,
        // and closing it ends the program. No menu, no sound, no best times.
        TReplayViewer *viewer = OpenReplayViewer(nullptr, options.Replay);
        if (!viewer) return kUnusableReplay;
        Application.SetMainForm(viewer);
        return std::nullopt;
    }
    BestTimes.Load(); // the menu shows the best time from the start
    StartSound(options.Mute);
    WorldTable().Start(options.Server, options.Player); // in the background from here on
    Application.CreateForm(Form2);
    return std::nullopt;
}
