#include "LatencyProbe.h"

#include <ctime>
#include <pthread.h>

#if MORVANE_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {
// A marker that has not shown this long after its move is counted as unseen.
constexpr auto kGiveUp = 500ms;
// How often the server is asked while a move's marker has not shown: often enough for a
// tenth of a millisecond's resolution, seldom enough not to keep the server from the game.
constexpr auto kLookEvery = 100us;
// The part of the marker looked for: the square of this half-size around the pointer lies
// inside the red disc's bounding box, and no other marker comes that near.
constexpr int kLookHalfSize = 14;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
} // namespace

#if MORVANE_HAVE_XTEST

bool LatencyProbe::Available(QString *why) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        *why = "no X display to move the pointer on";
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    const bool xtest = XTestQueryExtension(display, &event, &error, &major, &minor);
    XCloseDisplay(display);
    if (!xtest) *why = "the X server has no test extension (XTEST)";
    return xtest;
}

namespace {
// Whether the server shows pure red anywhere in the square around the point.
bool redAround(Display *display, Window root, QPoint at) {
    const int side = 2 * kLookHalfSize + 1;
    XImage *image = XGetImage(display, root, at.x() - kLookHalfSize, at.y() - kLookHalfSize,
                              unsigned(side), unsigned(side), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long red = image->red_mask;
    bool found = false;
    for (int y = 0; y < side && !found; ++y)
        for (int x = 0; x < side && !found; ++x)
            found = XGetPixel(image, x, y) == red;
    XDestroyImage(image);
    return found;
}
} // namespace

void LatencyProbe::run() {
    pthread_setname_np(pthread_self(), "latency-probe"); // apart in a profile
    const double cpuAtStart = threadCpuSeconds();
    Display *display = XOpenDisplay(nullptr);
    if (!display) return;
    const Window root = DefaultRootWindow(display);
    for (std::size_t move = 0; !stopping_; ++move) {
        const QPoint to = points_[move % points_.size()];
        const Clock::time_point moved = Clock::now();
        XTestFakeMotionEvent(display, -1, to.x(), to.y(), 0);
        XFlush(display);
        ++result_.moves;
        if (!watch_) {
            std::this_thread::sleep_until(moved + period_);
            continue;
        }
        bool seen = false;
        for (Clock::time_point look = moved; !stopping_ && look - moved < kGiveUp;
             look += kLookEvery) {
            std::this_thread::sleep_until(look);
            if ((seen = redAround(display, root, to))) break;
        }
        if (stopping_) break;
        if (seen)
            result_.milliseconds.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - moved).count());
        else
            ++result_.unseen;
        std::this_thread::sleep_until(moved + period_);
    }
    XCloseDisplay(display);
    result_.cpuSeconds = threadCpuSeconds() - cpuAtStart;
}

#else

bool LatencyProbe::Available(QString *why) {
    *why = "built without the X test extension (libxtst-dev)";
    return false;
}

void LatencyProbe::run() {}

#endif

LatencyProbe::LatencyProbe(std::vector<QPoint> points, std::chrono::microseconds period, bool watch)
    : points_(std::move(points)), period_(period), watch_(watch) {}

LatencyProbe::~LatencyProbe() {
    Stop();
}

void LatencyProbe::Start() {
    thread_ = std::thread([this] { run(); });
}

LatencyProbe::Result LatencyProbe::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    return result_;
}
