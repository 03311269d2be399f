#pragma once

#include "Scheduler.h"
#include "Types.h"

#include <QObject>
#include <chrono>
#include <functional>

// A repeating timer whose ticks run on the GUI thread, also inside nested modal loops.
// All timers share the one scheduler, so thousands of them stay cheap: for the few periods
// a game uses, arming and firing take constant time; each timer keeps the phase it was
// started with.
class TTimer : public QObject, public TickClient {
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

    void Tick() override;

  private:
    void arm();
    void disarm();

    bool enabled_ = true;
    std::chrono::milliseconds interval_{1000};
    TickHandle handle_; // the scheduler's, while armed
};
