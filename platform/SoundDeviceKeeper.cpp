/*
 * Turns requests and the passing of time into calls on one sound device. Prepare and Play go
 * through asked, which notes the time and has checkDevice open or reopen the device; Tick does the
 * work that falls due between requests, and NextDue tells the caller when that is. Both read the
 * same few times, and an empty pauseAt_ means no pause is pending.
 */
#include "SoundDeviceKeeper.h"

#include <algorithm>
#include <utility>

TSoundDeviceKeeper::TSoundDeviceKeeper(TSoundDevice &device, Timing timing,
                                       std::function<Clock::time_point()> now,
                                       std::function<void(Notice)> tell)
    : device_(device), timing_(timing), now_(std::move(now)), tell_(std::move(tell)) {}

void TSoundDeviceKeeper::Prepare() {
    asked(now_());
}

void TSoundDeviceKeeper::Stop() {
    wanted_ = false;
    lastAsked_ = now_();
    device_.StopAll();
    device_.Pause();
    pauseAt_.reset();
}

bool TSoundDeviceKeeper::Play(int effect, Clock::time_point askedAt) {
    const Clock::time_point now = now_();
    asked(now);
    // Opening the device may have taken the effect's time.
    if (!device_.IsOpen() || now_() - askedAt > timing_.late) return false;
    // The later end wins, so a short effect cannot cut off a long one: with a linger of 2 s, ends
    // at 5 s and 3 s give a pause at 7 s.
    pauseAt_ = std::max(pauseAt_.value_or(now), device_.Play(effect, now) + timing_.linger);
    return true;
}

void TSoundDeviceKeeper::Tick() {
    const Clock::time_point now = now_();
    if (pauseAt_ && now >= *pauseAt_) pauseWhenQuiet(now);
    // Comes after the pause step, so a device paused in this very pass can also close; resting_
    // then keeps watching() from reopening it.
    if (device_.IsOpen() && !pauseAt_ && now - lastAsked_ >= timing_.rest) {
        device_.Close();
        resting_ = true;
    }
    if (watching() && now >= nextWatch()) {
        checkDevice(now);
        nextCheck_ = now + kCheckEvery;
    }
}

std::optional<TSoundDeviceKeeper::Clock::time_point> TSoundDeviceKeeper::NextDue() const {
    // Must mirror the conditions in Tick, or the thread would oversleep or wake for nothing.
    std::optional<Clock::time_point> due = pauseAt_;
    const auto notLater = [&due](Clock::time_point t) { due = due ? std::min(*due, t) : t; };
    if (device_.IsOpen() && !pauseAt_) notLater(lastAsked_ + timing_.rest);
    if (watching()) notLater(nextWatch());
    return due;
}

void TSoundDeviceKeeper::asked(Clock::time_point now) {
    wanted_ = true;
    lastAsked_ = now;
    if (std::exchange(resting_, false)) nextTry_ = now;
    checkDevice(now);
}

// Opens the device when a try is due; a device that has gone is closed and tried again at
// once, since a sound server that restarts is back soon.
void TSoundDeviceKeeper::checkDevice(Clock::time_point now) {
    if (!device_.IsOpen()) {
        if (now >= nextTry_) openDevice(now);
        return;
    }
    if (device_.Connected()) return;
    device_.Close();
    // The old end time died with the closed device; openDevice sets a new one if it succeeds.
    pauseAt_.reset();
    gone();
    openDevice(now);
}

void TSoundDeviceKeeper::openDevice(Clock::time_point now) {
    if (device_.Open()) {
        everOpen_ = true;
        retry_ = kFirstRetry;
        nextCheck_ = now + kCheckEvery;
        pauseAt_ = now + timing_.linger; // it runs on as if an effect had just ended
        return;
    }
    // Reads the clock again, since a failed Open may itself have taken long.
    nextTry_ = now_() + retry_;
    retry_ = std::min<Clock::duration>(retry_ * 2, kLongestRetry);
    if (everOpen_)
        gone();
    else if (!std::exchange(toldNoDevice_, true))
        tell_(Notice::NoDevice);
}

void TSoundDeviceKeeper::pauseWhenQuiet(Clock::time_point now) {
    if (device_.Quiet()) {
        device_.Pause();
        pauseAt_.reset();
    } else {
        pauseAt_ = now + timing_.linger;
    }
}

void TSoundDeviceKeeper::gone() {
    if (!std::exchange(toldGone_, true)) tell_(Notice::Gone);
}
