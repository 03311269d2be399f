#include "Program.h"

#include "Application.h"
#include "BestTimes.h"
#include "CommandLine.h"
#include "Icon.h"
#include "uMenue.h"

bool StartProgram(int &argc, char **argv) {
    Application.Initialize(argc, argv);
    if (!AcceptRemainingArguments(argc, argv)) return false;
    Application.MainFormOnTaskBar = true;
    Application.Title = "Mor-Vane";
    Application.SetIcon(kIconResource, kDesktopEntry);
    BestTimes.Load(); // the menu shows the best time from the start
    Application.CreateForm(Form2);
    return true;
}
