/*
 * Times how long a program takes from being started to having its menu drawn on the X display.
 * Measure starts it once a run, looks at the server's windows through menuDrawn until the menu's
 * pixels are there, then ends it and waits for it to go. The same look before each start makes
 * sure that no earlier menu is still up.
 */
#include "StartupProbe.h"

#include <QByteArray>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if MORVANE_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

extern char **environ;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {
constexpr char kMenuCaption[] = "Morvane, a little mouse-ability-game";
constexpr auto kGiveUp = 5s;
constexpr auto kLookEvery = 500us;
} // namespace

#if MORVANE_HAVE_XTEST

namespace {
// A shown top-level window of the menu's caption whose pixels hold the lime of its label.
bool menuDrawn(Display *display) {
    // Only direct children of the root window are looked at, so the menu's window has to be one of
    // them to be found.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool drawn = false;
    for (unsigned i = 0; i < count && !drawn; ++i) {
        char *name = nullptr;
        XWindowAttributes attributes;
        if (!XFetchName(display, children[i], &name) || !name) continue;
        const bool menu = QByteArray(name) == kMenuCaption;
        XFree(name);
        // The window has to be viewable before its picture is fetched, since the server answers a
        // request for an unmapped window with an error.
        if (!menu || !XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        XImage *image = XGetImage(display, children[i], 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image) continue;
        // The mask taken as a pixel is green at its fullest with no red or blue, whatever the
        // order of the colour bits.
        const unsigned long lime = image->green_mask;
        for (int y = 0; y < image->height && !drawn; ++y)
            for (int x = 0; x < image->width && !drawn; ++x)
                drawn = XGetPixel(image, x, y) == lime;
        XDestroyImage(image);
    }
    XFree(children);
    return drawn;
}
} // namespace

bool StartupProbe::Available(QString *why) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) *why = "no X display to look at";
    if (display) XCloseDisplay(display);
    return display != nullptr;
}

std::vector<double> StartupProbe::Measure(const QString &program, const QStringList &arguments,
                                          int runs, QString *why) {
    std::vector<double> milliseconds;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return milliseconds;
    // These arrays own the text that argv points into, so they are complete before the pointers
    // are taken and outlive the loop.
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // An old menu still on the screen would be taken for the new one and give a time near zero, so
    // each run first waits until none is seen.
    for (int run = 0; run < runs; ++run) {
        // The menu of the run before has gone.
        while (menuDrawn(display))
            std::this_thread::sleep_for(10ms);
        pid_t child = -1;
        // Taken before the spawn, so that creating the process counts as part of the start.
        const Clock::time_point start = Clock::now();
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            *why = "cannot start " + program;
            // The times of earlier runs are still returned.
            break;
        }
        bool drawn = false;
        Clock::time_point look = start;
        while (!(drawn = menuDrawn(display)) && Clock::now() - start < kGiveUp) {
            // The looks are set from the start and not from the end of the last one, so the time a
            // look takes does not lengthen the interval.
            look += kLookEvery;
            std::this_thread::sleep_until(look);
        }
        const Clock::time_point shown = Clock::now();
        // Done whether or not the menu showed. A run that gave up adds no time, so the list can be
        // shorter than the number of runs.
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        if (drawn)
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(shown - start).count());
        // The machine settles between two starts.
        std::this_thread::sleep_for(300ms);
    }
    XCloseDisplay(display);
    return milliseconds;
}

#else

bool StartupProbe::Available(QString *why) {
    *why = "built without X11 (libx11-dev)";
    return false;
}

std::vector<double> StartupProbe::Measure(const QString &, const QStringList &, int, QString *) {
    return {};
}

#endif
