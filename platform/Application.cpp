#include "Application.h"

#include "Form.h"
#include "Mouse.h"
#include "Sound.h"

#include <QFont>
#include <QIcon>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

TApplication Application;

void MapFontNames() {
    QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QFont::insertSubstitution("Segoe Print", "Comic Neue");
}

void PrepareQtApplication() {
    // Frames go to an X server as plain image requests, not through shared memory: with
    // shared memory, painting over an area the last frame showed first waits for the server
    // to finish reading it, a round trip almost every frame. The game's windows are small,
    // so sending their changed pixels costs less.
    qputenv("QT_XCB_NO_MITSHM", "1");
}

void TApplication::Initialize(int &argc, char **argv) {
    if (!QApplication::instance()) {
        PrepareQtApplication();
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    MapFontNames();
    Mouse.FollowWindowEvents();
}

void TApplication::SetMainForm(TForm *form) {
    MainForm = form;
    QObject::connect(form, &TForm::Closed, qApp, [] { QCoreApplication::exit(0); });
}

void TApplication::SetIcon(const String &path, const String &desktopEntry) {
    QApplication::setWindowIcon(QIcon(path));
    QGuiApplication::setDesktopFileName(desktopEntry);
}

int TApplication::Run() {
    if (!MainForm) return 0;
    MainForm->show();
    return QApplication::exec();
}

void TApplication::Finish(int code) {
    // Qt 6.4's Wayland client can wait forever at its end for its own event thread, which
    // waits for a read the main thread never makes. Everything the player has is written by
    // now, so a teardown that does not end in a few seconds is cut short.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) {
            std::fflush(nullptr);
            std::_Exit(code);
        }
    });
    // The sound output's thread ends while Qt still stands.
    Sound.SetOutput(nullptr);
    // The Qt application made by Initialize goes while the program still runs: left to
    // the static destructors, Qt's own globals are gone first and its teardown crashes.
    app_.reset();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    guard.join();
}
