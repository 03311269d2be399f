#include "Program.h"

#include "Application.h"
#include "Icon.h"
#include "uMenue.h"

void StartProgram(int &argc, char **argv) {
    Application.Initialize(argc, argv);
    Application.MainFormOnTaskBar = true;
    Application.Title = "Mor-Vane";
    Application.SetIcon(kIconResource, kDesktopEntry);
    Application.CreateForm(Form2);
}
