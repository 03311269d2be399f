#include "Program.h"

#include "Application.h"
#include "BestTimes.h"
#include "CommandLine.h"
#include "Icon.h"
#include "OpenAlSound.h"
#include "SoundSwitch.h"
#include "uMenue.h"

bool StartProgram(int &argc, char **argv) {
    PrepareOpenAlSoft("Morvane", kDesktopEntry);
    Application.Initialize(argc, argv);
    TCommandLineOptions options;
    if (!AcceptRemainingArguments(argc, argv, &options)) return false;
    Application.MainFormOnTaskBar = true;
    Application.Title = "Mor-Vane";
    Application.SetIcon(kIconResource, kDesktopEntry);
    BestTimes.Load(); // the menu shows the best time from the start
    StartSound(options.Mute);
    Application.CreateForm(Form2);
    return true;
}
