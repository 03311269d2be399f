#include "Application.h"
#include "Program.h"

int main(int argc, char *argv[]) {
    StartProgram(argc, argv);
    return Application.Run();
}
