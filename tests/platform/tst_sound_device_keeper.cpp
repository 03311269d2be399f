// The sound device's life, request by request, on a stand-in device and a clock of the test's
// own: when it opens, pauses, rests and is tried again, which effects are dropped, and what is
// told. The thread's waiting is played as it waits: until the next request, or NextDue.
#include "SoundDeviceKeeper.h"
#include "TestSupport.h"

#include <QTest>

using namespace std::chrono_literals;
using Clock = TSoundDevice::Clock;
using Notice = TSoundDeviceKeeper::Notice;

namespace {
constexpr auto kEffectLength = 500ms;

// Logs what is done to it, at what time; plays an effect of half a second.
class StandInDevice final : public TSoundDevice {
  public:
    // Keeps a reference to the test's clock and a copy of its start, so Open can move the clock
    // the keeper reads while the log counts from zero.
    StandInDevice(Clock::time_point &now, Clock::time_point start) : now_(now), start_(start) {}

    bool present = true;        // it opens, and stays connected
    // Added to the clock inside Open, for a failed try as well as a successful one.
    Clock::duration opening{};  // how long opening takes
    Clock::duration outlasts{}; // how much longer an effect sounds than it said
    QStringList log;

    // The entry is noted before the clock moves, so the log gives the time the opening began. A
    // slow device asked at 0 logs "0 open", although the call returns at 200.
    bool Open() override {
        note(present ? "open" : "open failed");
        now_ += opening;
        open_ = present;
        paused_ = false;
        return open_;
    }
    void Close() override {
        // Closing a closed device leaves no trace, so the expected logs list only closings that
        // changed something.
        if (open_) note("close");
        open_ = false;
    }
    bool IsOpen() const override { return open_; }
    // Goes by presence and not by open_: after "device gone" the device still counts as open until
    // the keeper closes it.
    bool Connected() override { return present; }
    // Returns the end the effect promises, while Quiet goes by the real end, which is later by
    // outlasts. With 400 ms of it, an effect played at 0 promises 500 and sounds until 900.
    // Playing also ends a pause, without an entry of its own.
    Clock::time_point Play(int effect, Clock::time_point now) override {
        note(QString("play %1").arg(effect));
        paused_ = false;
        soundsUntil_ = now + kEffectLength + outlasts;
        return now + kEffectLength;
    }
    void StopAll() override {
        if (!open_) return;
        note("stop");
        // Makes Quiet true from this moment, which lets the muted row expect its stop and its
        // pause both at 100.
        soundsUntil_ = now_;
    }
    // soundsUntil_ begins at the clock's epoch and the test starts an hour later, so a device that
    // has played nothing is quiet.
    bool Quiet() override { return now_ >= soundsUntil_; }
    void Pause() override {
        if (open_ && !paused_) note("pause");
        // A closed device does not become paused, and a second Pause in a row is not logged.
        paused_ = open_;
    }

  private:
    void note(const QString &what) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
        log.append(QString("%1 %2").arg(ms.count()).arg(what));
    }

    Clock::time_point &now_;
    const Clock::time_point start_;
    bool open_ = false;
    bool paused_ = false;
    Clock::time_point soundsUntil_{};
};

// The sound thread around a keeper, with the timing the program uses.
class Thread {
  public:
    // An hour into the clock, as a steady clock is: not at its epoch.
    const Clock::time_point start = Clock::time_point{} + 1h;
    // Declared before the device and the keeper because members are built in this order: the
    // device binds to now and copies start, and the keeper takes the device.
    Clock::time_point now = start;
    StandInDevice device{now, start};
    QStringList notices;
    int dropped = 0;
    TSoundDeviceKeeper keeper{device,
                              {300ms, 10s, 150ms},
                              [this] { return now; },
                              [this](Notice notice) {
                                  notices.append(notice == Notice::NoDevice ? "no device" : "gone");
                              }};

    // A request and then whatever has come due, as the thread handles a batch; a change to the
    // device; or "+N": N milliseconds without a request.
    bool step(const QString &what) {
        // Waiting is the one step that lets time pass between requests; it fails if the keeper
        // never settles.
        if (what.startsWith('+')) return wait(std::chrono::milliseconds(what.mid(1).toInt()));
        // Changing the device does not tick the keeper, which finds out when it next looks. In
        // "prepare, +500, device gone" the closing is therefore expected at 1000 and not at 500.
        if (what == "no device" || what == "device gone") {
            device.present = false;
        } else if (what == "device back") {
            device.present = true;
        } else if (what == "slow device") {
            device.opening = 200ms;
        } else if (what == "long effects") {
            device.outlasts = 400ms;
        } else {
            // An unknown step is refused, so a misspelt row fails instead of testing less than it
            // says.
            if (!request(what)) return false;
            keeper.Tick();
        }
        return true;
    }

  private:
    // Play returns whether the effect was played; each false adds one to dropped.
    bool request(const QString &what) {
        if (what == "prepare")
            keeper.Prepare();
        else if (what == "stop")
            keeper.Stop();
        else if (what == "play")
            dropped += keeper.Play(1, now) ? 0 : 1;
        else if (what == "play asked 200 ms ago")
            dropped += keeper.Play(1, now - 200ms) ? 0 : 1;
        else
            return false;
        return true;
    }

    // Sleeps until the keeper is due, ticks, and again, until the time is up; a keeper that is
    // due again and again without time passing fails.
    bool wait(std::chrono::milliseconds span) {
        const Clock::time_point until = now + span;
        for (int ticks = 0; ticks < 1000; ++ticks) {
            const std::optional<Clock::time_point> due = keeper.NextDue();
            // A moment that falls exactly on the end of the wait is still ticked: "prepare,
            // +10000" includes the closing at 10000.
            if (!due || *due > until) {
                now = until;
                return true;
            }
            // A due time already past must not turn the clock back.
            now = std::max(now, *due);
            keeper.Tick();
        }
        return false;
    }
};
} // namespace

class SoundDeviceKeeperTest : public StrictTest {
    Q_OBJECT

  private slots:
    void overTime_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("notices");
        QTest::addColumn<int>("dropped");

        QTest::newRow("nothing asked: nothing opened") << "+60000"
                                                       << ""
                                                       << "" << 0;
        QTest::newRow("muted from the start: nothing opened") << "stop, +60000"
                                                              << ""
                                                              << "" << 0;
        // Both times count from the request at 0: the pause after 300 ms, the closing after 10 s.
        QTest::newRow("ready: opens at once, pauses after the linger, rests after ten seconds")
            << "prepare, +20000"
            << "0 open, 300 pause, 10000 close"
            << "" << 0;
        QTest::newRow("asked again after the rest: opens at once")
            << "prepare, +11000, prepare"
            << "0 open, 300 pause, 10000 close, 11000 open"
            << "" << 0;
        // The pause is due at 500 + 300 = 800, but the rest still counts from the request and not
        // from the effect's end.
        QTest::newRow("an effect: runs on until it has ended and lingered")
            << "play, +20000"
            << "0 open, 0 play 1, 800 pause, 10000 close"
            << "" << 0;
        // At 800 the effect still sounds, until 900. The pause comes at 1100, one more linger
        // after 800, and not at 900 + 300.
        QTest::newRow("an effect that sounds on: the pause waits for it")
            << "long effects, play, +2000"
            << "0 open, 0 play 1, 1100 pause"
            << "" << 0;
        QTest::newRow("the rest counts from the last request")
            << "prepare, +5000, play, +20000"
            << "0 open, 300 pause, 5000 play 1, 5800 pause, 15000 close"
            << "" << 0;
        QTest::newRow("muted: stopped and paused at once, rests after ten seconds")
            << "play, +100, stop, +20000"
            << "0 open, 0 play 1, 100 stop, 100 pause, 10100 close"
            << "" << 0;
        // 200 ms is over the 150 ms allowed. No effect sounds, so the pause comes 300 ms after the
        // opening.
        QTest::newRow("asked too late: dropped, the device opens all the same")
            << "play asked 200 ms ago, +1000"
            << "0 open, 300 pause"
            << "" << 1;
        // Opening takes the clock from 0 to 200, past the 150 ms allowed, so the first effect is
        // dropped. The wait then runs from 200 to 1200, where the device is still open and the
        // second effect plays without delay.
        QTest::newRow("a slow device: the effect that waited for it is dropped, the next plays")
            << "slow device, play, +1000, play"
            << "0 open, 300 pause, 1200 play 1"
            << "" << 1;
        // The gaps double through 1, 2, 4, 8 and 16 s and then stay at 30, which gives 31, 61 and
        // 91.
        QTest::newRow("no device: told once, tried after 1, 2, 4 ... then every 30 seconds")
            << "no device, prepare, +95000"
            << "0 open failed, 1000 open failed, 3000 open failed, 7000 open failed, "
               "15000 open failed, 31000 open failed, 61000 open failed, 91000 open failed"
            << "no device" << 0;
        QTest::newRow("no device: an effect before the next try is dropped, and tries nothing")
            << "no device, prepare, +500, play"
            << "0 open failed"
            << "no device" << 1;
        // Muting at 2000 cancels the try due at 3000 but does not reset the gaps: the failure at
        // 62000 is followed by one 4 s later, not 1 s.
        QTest::newRow("no device, muted: no tries until sound is asked for again")
            << "no device, prepare, +2000, stop, +60000, play, +5000"
            << "0 open failed, 1000 open failed, 62000 open failed, 66000 open failed"
            << "no device" << 1;
        QTest::newRow("the device goes away: closed, told once, tried again at once and on")
            << "prepare, +500, device gone, +8000"
            << "0 open, 300 pause, 1000 close, 1000 open failed, 2000 open failed, "
               "4000 open failed, 8000 open failed"
            << "gone" << 0;
        // The device is back at 1500 but is found by the try already due at 3000. That success
        // resets the gaps, so the failure at 4000 is followed by a try at 5000.
        QTest::newRow("the device comes back: the tries start again from a second")
            << "no device, prepare, +1500, device back, +2000, device gone, +3000"
            << "0 open failed, 1000 open failed, 3000 open, 3300 pause, 4000 close, "
               "4000 open failed, 5000 open failed"
            << "no device, gone" << 0;
        QTest::newRow("gone twice: told once")
            << "prepare, device gone, +1500, device back, +1000, device gone, +1000"
            << "0 open, 300 pause, 1000 close, 1000 open failed, 2000 open, 2300 pause, "
               "3000 close, 3000 open failed"
            << "gone" << 0;
    }
    void overTime() {
        QFETCH(QString, steps);
        QFETCH(QString, actions);
        QFETCH(QString, notices);
        QFETCH(int, dropped);
        Thread thread;
        for (const QString &step : steps.split(", "))
            QVERIFY2(thread.step(step), qPrintable("cannot take the step " + step));
        // The whole log is compared, so an extra, missing or shifted call to the device fails the
        // row.
        QCOMPARE(thread.device.log.join(", "), actions);
        QCOMPARE(thread.notices.join(", "), notices);
        QCOMPARE(thread.dropped, dropped);
    }

    // The thread sleeps without end only when nothing can come due: no device open, or one
    // resting, and no try pending.
    void nextDue_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("dueInMs"); // -1: never
        QTest::newRow("before any request") << "" << -1;
        QTest::newRow("just opened: the pause") << "prepare" << 300;
        // The check falls a second after the opening, so 500 ms of it are left.
        QTest::newRow("paused: the check of the device") << "prepare, +500" << 500;
        // The stop at 500 starts the ten seconds anew, and the check that was due at 1000 no
        // longer wakes the thread.
        QTest::newRow("paused and muted: the rest") << "prepare, +500, stop" << 10000;
        QTest::newRow("resting") << "prepare, +10000" << -1;
        // Tries at 0 and 1000 have failed and the next is due at 3000, seen from 1500.
        QTest::newRow("no device: the next try") << "no device, prepare, +1500" << 1500;
        QTest::newRow("no device, muted") << "no device, prepare, stop" << -1;
    }
    void nextDue() {
        QFETCH(QString, steps);
        QFETCH(int, dueInMs);
        Thread thread;
        // The first row has no steps; without SkipEmptyParts it would give one empty step, which
        // step() refuses.
        for (const QString &step : steps.split(", ", Qt::SkipEmptyParts))
            QVERIFY2(thread.step(step), qPrintable("cannot take the step " + step));
        const std::optional<Clock::time_point> due = thread.keeper.NextDue();
        const int inMs =
            due ? int(std::chrono::duration_cast<std::chrono::milliseconds>(*due - thread.now)
                          .count())
                : -1;
        QCOMPARE(inMs, dueInMs);
    }
};

QTEST_MAIN(SoundDeviceKeeperTest)
#include "tst_sound_device_keeper.moc"
