#pragma once

#include "Sound.h"

#include <QHash>
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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
// sound comes back with the device. The device is paused while nothing plays.
class TOpenAlSound final : public QObject, public TSoundOutput {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLate{150};
    static constexpr std::chrono::milliseconds kLinger{300};

    // `linger`: how long the device runs on after the last effect has ended, before it pauses.
    explicit TOpenAlSound(const QList<TSoundEffect> &effects,
                          std::chrono::milliseconds linger = kLinger);
    ~TOpenAlSound() override;

    void Play(const String &effect) override;
    void Stop() override;
    void Prepare() override;

    // For tests and the benchmark: waits until the thread has handled every request made so
    // far; returns whether a device is open then.
    bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Effects dropped because they could not start in time.
    int Dropped() const { return dropped_; }

  private:
    struct Request {
        enum Kind { Play, Stop, Prepare } kind;
        int effect;
        Clock::time_point at;
    };

    void ask(Request request);
    void run();
    // One line on stderr, written on the GUI thread.
    void tell(const QString &line);

    const QList<TSoundEffect> effects_;
    const std::chrono::milliseconds linger_;
    QHash<String, int> index_;

    std::mutex mutex_;
    std::condition_variable wake_;    // the thread has something to do
    std::condition_variable settled_; // the thread has handled what it was given
    std::vector<Request> requests_;
    long asked_ = 0;
    long handled_ = 0;
    bool open_ = false;
    bool quit_ = false;
    std::atomic<int> dropped_{0};
    std::thread thread_;
};
