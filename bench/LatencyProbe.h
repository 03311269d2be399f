#pragma once

#include <QPoint>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Moves the real pointer through the X server's test extension and times each move until
// the server holds the red marker at the new place: the delay a player sees between moving
// the mouse and the marker following it. It runs on a thread and a display connection of
// its own, so the game's event loop goes on undisturbed.
class LatencyProbe {
  public:
    struct Result {
        std::vector<double> milliseconds; // one for each move whose marker was seen
        int unseen = 0;                   // moves whose marker never showed
        long moves = 0;                   // all moves made
        double cpuSeconds = 0;            // what the probe itself cost
    };

    // Whether this build and display can move the pointer; says why not otherwise.
    static bool Available(QString *why);

    // Visits the points in turn (screen pixels of the server), at most one move a period;
    // without `watch` it only moves the pointer, once a period, and times nothing.
    LatencyProbe(std::vector<QPoint> points, std::chrono::microseconds period, bool watch = true);
    ~LatencyProbe();
    LatencyProbe(const LatencyProbe &) = delete;
    LatencyProbe &operator=(const LatencyProbe &) = delete;

    void Start();
    Result Stop();

  private:
    void run();

    std::vector<QPoint> points_;
    std::chrono::microseconds period_;
    bool watch_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    Result result_;
};
