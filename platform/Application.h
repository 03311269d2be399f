#pragma once

#include "Types.h"

#include <QApplication>
#include <memory>

class TForm;

// The program's application object: its title (which titles message boxes and is never
// appended to window captions), its main form and its event loop.
class TApplication {
  public:
    // Creates the Qt application unless one exists, maps the game's font names to the free
    // fonts installed beside it, and has the pointer followed through the windows' events.
    void Initialize(int &argc, char **argv);

    // Creates a form as the main form when it is the first one created.
    template <class Form> void CreateForm(Form *&reference) {
        reference = new Form(nullptr);
        if (!MainForm) SetMainForm(reference);
    }
    void SetMainForm(TForm *form);
    // The program's one icon, shown by every window it opens, and the name of the desktop
    // entry that launches it, so that desktops match its windows to that entry.
    void SetIcon(const String &path, const String &desktopEntry);
    // Runs the event loop until the main form closes, then ends the sound output; returns the
    // exit code.
    int Run();
    // Ends the Qt application object made by Initialize, the program's last step. A teardown
    // that hangs ends the program with `code` after a short wait.
    void Finish(int code);

    String Title;
    bool MainFormOnTaskBar = false;
    TForm *MainForm = nullptr;

  private:
    std::unique_ptr<QApplication> app_;
};

extern TApplication Application;

// Settings a Qt application takes only when it is made: Initialize applies them before
// making one, and a program that makes its own Qt application calls this first.
void PrepareQtApplication();

// The game names fonts of another desktop; these are the free look-alikes used for them.
void MapFontNames();
