#pragma once

#include "Sound.h"

#include <QHash>
#include <QObject>
#include <chrono>
#include <thread>

// What OpenAL Soft reads from the environment when it is first used: short mixing periods,
// so that an effect is heard within about 15 ms; its own messages off, so that the program's
// one line on stderr tells what happened; and the program's name and icon for the sound
// server's mixer. Whatever the environment already sets is left as it is. It changes the
// environment, so it runs before any other thread does (before the Qt application is made).
void PrepareOpenAlSoft(const String &applicationName, const String &iconName);

// Plays the effects through OpenAL Soft, which mixes on a thread of its own. Another thread
// of ours loads the effects, opens the default device and plays what is asked for, so that
// asking only queues a request and the program never waits for the device. An effect that
// cannot start within kLate of being asked for is dropped: a late sound is worse than none.
//
// No device, or one that goes away: the effects are dropped, one line on stderr says so, and
// the device is tried again now and then (soon at first, then every half minute), so that
// sound comes back with the device. The device is paused while nothing plays, and closed
// after ten quiet seconds (an open device costs a little CPU and memory even while paused)
// until the program asks for sound again (Prepare, or an effect).
class TOpenAlSound final : public QObject, public TSoundOutput {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLate{150};
    static constexpr std::chrono::milliseconds kLinger{300};
    static constexpr std::chrono::milliseconds kRest{10'000};

    // `linger`: how long the device runs on after the last effect has ended, before it pauses;
    // `rest`: how long after the last request a paused device is closed.
    explicit TOpenAlSound(const QList<TSoundEffect> &effects,
                          std::chrono::milliseconds linger = kLinger,
                          std::chrono::milliseconds rest = kRest);
    // Ends the thread, which closes the device. A thread held up in the library (a sound
    // server that hangs) is left behind after a second, so that the program can still end.
    ~TOpenAlSound() override;
    TOpenAlSound(const TOpenAlSound &) = delete;
    TOpenAlSound &operator=(const TOpenAlSound &) = delete;

    void Play(const String &effect) override;
    void Stop() override;
    void Prepare() override;

    // For tests and the benchmark: waits until the thread has handled every request made so
    // far; returns whether a device is open then.
    bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Effects dropped because they could not start in time.
    int Dropped() const;

    struct Shared; // what the program and the sound thread share

  private:
    QHash<String, int> index_;
    Shared *shared_;
    std::thread thread_;
};
