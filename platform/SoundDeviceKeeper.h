#pragma once

#include <chrono>
#include <functional>
#include <optional>

// A sound device as its keeper sees it: OpenAL Soft's default device, or a test's stand-in.
class TSoundDevice {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~TSoundDevice() = default;
    virtual bool Open() = 0; // false: there is none
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Still there: a sound server that stops takes an open device away.
    virtual bool Connected() = 0;
    // Starts an effect (resuming a paused device); returns when it ends.
    virtual Clock::time_point Play(int effect, Clock::time_point now) = 0;
    virtual void StopAll() = 0;
    // Nothing sounds.
    virtual bool Quiet() = 0;
    // Stops mixing until the next effect; the device stays open.
    virtual void Pause() = 0;
};

// The device's life, request by request, on the sound thread:
// - nothing is opened before sound is asked for (Prepare, or an effect); then it opens at once;
// - an effect is dropped when there is no device, or when it cannot start within `late` of
//   being asked for;
// - the device runs on for `linger` after the last effect has ended, then pauses; Stop pauses
//   it at once;
// - `rest` after the last request with the device paused, it is closed, and opened again only
//   when sound is next asked for;
// - while sound is wanted, an open device is asked every second whether it is still there; one
//   that has gone is closed and tried again at once; a device that cannot be opened is tried
//   again after 1, 2, 4 ... and then every 30 seconds;
// - the first device that cannot be opened, and the first that goes away, are told once each.
// The thread waits for the next request, or until NextDue, and then calls Tick.
class TSoundDeviceKeeper {
  public:
    using Clock = TSoundDevice::Clock;
    enum class Notice {
        NoDevice, // none could be opened, and none has been
        Gone,     // the device that was open went away
    };
    struct Timing {
        std::chrono::milliseconds linger;
        std::chrono::milliseconds rest;
        std::chrono::milliseconds late;
    };
    static constexpr std::chrono::seconds kCheckEvery{1};
    static constexpr std::chrono::seconds kFirstRetry{1};
    static constexpr std::chrono::seconds kLongestRetry{30};

    TSoundDeviceKeeper(TSoundDevice &device, Timing timing, std::function<Clock::time_point()> now,
                       std::function<void(Notice)> tell);

    // Sound is coming: the device opens, unless it has just failed and its retry is not due.
    void Prepare();
    // Muted: whatever plays stops, and the device pauses.
    void Stop();
    // An effect asked for at `asked`; false when it is dropped.
    bool Play(int effect, Clock::time_point asked);
    // Whatever has come due: the pause, the rest, a check or a retry.
    void Tick();
    // When Tick has something to do, if ever without another request.
    std::optional<Clock::time_point> NextDue() const;

    bool IsOpen() const { return device_.IsOpen(); }

  private:
    void asked(Clock::time_point now);
    void checkDevice(Clock::time_point now);
    void openDevice(Clock::time_point now);
    void pauseWhenQuiet(Clock::time_point now);
    void gone();
    // Checks and retries are due while sound is wanted and the device is not resting.
    bool watching() const { return wanted_ && !resting_; }
    Clock::time_point nextWatch() const { return device_.IsOpen() ? nextCheck_ : nextTry_; }

    TSoundDevice &device_;
    const Timing timing_;
    const std::function<Clock::time_point()> now_;
    const std::function<void(Notice)> tell_;

    // Sound is on: asked for (to get ready, or to play) and not stopped since.
    bool wanted_ = false;
    // Closed after a long quiet; opens again when next asked.
    bool resting_ = false;
    bool everOpen_ = false;
    bool toldNoDevice_ = false;
    bool toldGone_ = false;
    Clock::time_point nextTry_{};
    Clock::time_point nextCheck_{};
    Clock::time_point lastAsked_{};
    Clock::duration retry_ = kFirstRetry;
    std::optional<Clock::time_point> pauseAt_; // while the device runs
};
