#pragma once

#include "Scheduler.h"
#include "Types.h"

#include <QObject>
#include <chrono>
#include <functional>

// A repeating timer whose ticks run on the GUI thread, also inside nested modal loops.
// All timers share the one scheduler, so thousands of them stay cheap: arming and firing
// costs O(log n), and each timer keeps the phase it was started with.
class TTimer : public QObject {
    Q_OBJECT
  public:
    explicit TTimer(QObject *owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The period in whole milliseconds.
    int Interval() const { return int(interval_.count()); }
    // Changing the interval of a running timer starts a fresh period from now.
    void SetInterval(int milliseconds);

    std::function<void(TObject *Sender)> OnTimer;

    // Runs one tick at once, outside the schedule, as tests do; the schedule stays as it was.
    void Tick();

  private:
    void arm();
    void disarm();

    TimerHost *host_ = nullptr; // where it is armed
    bool enabled_ = true;
    std::chrono::milliseconds interval_{1000};
    int handle_ = -1; // the scheduler's, while armed
};
