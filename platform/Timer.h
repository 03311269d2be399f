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
class TTimer : public QObject {
    Q_OBJECT
  public:
    explicit TTimer(QObject *owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The period in whole milliseconds.
    int Interval() const { return int(interval_.count()); }
    // Changing the interval of a running timer starts a fresh period from now (inside a tick,
    // from that tick's deadline).
    void SetInterval(int milliseconds);

    std::function<void(TObject *Sender)> OnTimer;

    // Runs one tick at once, outside the schedule, as tests and tools do; the schedule stays
    // as it was. A game being recorded notes it.
    void Tick();

  private:
    // The ticks of the schedule, which its host runs; told apart from Tick, which a game
    // being recorded must note as run by hand.
    class Scheduled final : public TickClient {
      public:
        explicit Scheduled(TTimer *timer) : timer_(timer) {}
        void Tick() override;

      private:
        TTimer *const timer_;
    };

    void arm();
    void disarm();

    Scheduled scheduled_{this};
    TimerHost *host_ = nullptr; // where it is armed, while it is
    bool enabled_ = true;
    std::chrono::milliseconds interval_{1000};
    TickHandle handle_; // the host's, while armed
};
