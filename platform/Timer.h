#pragma once

#include "Types.h"

#include <QObject>
#include <chrono>
#include <functional>

// A repeating timer whose ticks run on the GUI thread, also inside nested modal loops.
// All timers share one scheduler, so thousands of them stay cheap: arming and firing
// costs O(log n), and each timer keeps the phase it was started with.
class TTimer : public QObject {
    Q_OBJECT
  public:
    explicit TTimer(QObject *owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    // Changing the interval of a running timer starts a fresh period from now.
    void SetInterval(int milliseconds);

    std::function<void(TObject *Sender)> OnTimer;

  private:
    friend class TimerScheduler;
    void arm();
    void disarm();

    bool enabled_ = true;
    int interval_ = 1000;
    int slot_ = -1; // the scheduler's handle while armed
};

// Test control of time: with the manual clock, timers fire only inside AdvanceTimers.
namespace TimerTesting {
void UseManualClock(bool manual);
// Moves the manual clock forward, firing every tick that falls due on the way, in order.
void AdvanceTimers(int milliseconds);
void AdvanceTimers(std::chrono::nanoseconds time);
// Number of timers armed right now.
int ArmedTimers();
} // namespace TimerTesting
