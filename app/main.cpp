#include "Application.h"
#include "uMenue.h"

int main(int argc, char *argv[]) {
    Application.Initialize(argc, argv);
    Application.MainFormOnTaskBar = true;
    Application.Title = "Mor-Vane";
    Application.CreateForm(Form2);
    return Application.Run();
}
