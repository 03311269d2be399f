// The shared timer scheduler: each timer keeps its own phase, stopped and deleted
// timers stay silent, thousands stay exact, and ticks go on inside nested loops.
#include "Timer.h"

#include "TestSupport.h"

#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Advances the clock one millisecond at a time and notes when each timer ticked.
struct Recorder {
    std::vector<std::pair<int, int>> ticks; // (millisecond, timer number)
    int now = 0;
    void watch(TTimer &timer, int number) {
        timer.OnTimer = [this, number](TObject *) { ticks.push_back({now, number}); };
    }
    void run(int milliseconds) {
        for (int i = 0; i < milliseconds; ++i) {
            ++now;
            SchedulerTesting::AdvanceTime(1);
        }
    }
};
} // namespace

namespace {
// A clock of 100 ms that adds a timer of 20 ms at each of its ticks, as the game's clock adds
// balls, run for 420 ms with ticks up to `lateness` late: which timer ticked, in order (0 the
// clock, then the others by number).
std::vector<int> tickOrder(int lateness) {
    ManualClock clock;
    std::vector<int> order;
    std::vector<std::unique_ptr<TTimer>> balls;
    auto addBall = [&] {
        auto ball = std::make_unique<TTimer>();
        const int number = int(balls.size()) + 1;
        ball->OnTimer = [&order, number](TObject *) { order.push_back(number); };
        ball->SetInterval(20);
        balls.push_back(std::move(ball));
    };
    TTimer clockTimer;
    clockTimer.SetInterval(100);
    addBall();
    clockTimer.OnTimer = [&](TObject *) {
        order.push_back(0);
        addBall(); // armed inside the clock's tick: from its deadline, however late it ran
    };
    if (lateness == 0)
        SchedulerTesting::AdvanceTime(420);
    else
        SchedulerTesting::AdvanceTimeLate(std::chrono::milliseconds(420),
                                          std::chrono::milliseconds(lateness));
    return order;
}
} // namespace

class TimerTest : public StrictTest {
    Q_OBJECT

  private slots:
    void eachTimerKeepsItsOwnPhase() {
        ManualClock clock;
        Recorder r;
        TTimer a, b;
        a.SetInterval(20);
        r.watch(a, 1);
        r.run(7);
        b.SetInterval(20);
        r.watch(b, 2);
        r.run(60);
        const std::vector<std::pair<int, int>> expected = {{20, 1}, {27, 2}, {40, 1},
                                                           {47, 2}, {60, 1}, {67, 2}};
        QCOMPARE(r.ticks, expected);
    }

    // A tick that opens a modal loop lets time pass inside it (the loss message); the
    // clock must not jump back to where the outer advance was aiming.
    void timePassedInsideATickStaysPassed() {
        ManualClock clock;
        TTimer opener, other;
        opener.SetInterval(10);
        other.SetInterval(30);
        int otherTicks = 0;
        other.OnTimer = [&](TObject *) { ++otherTicks; };
        opener.OnTimer = [&](TObject *) {
            opener.SetEnabled(false);
            SchedulerTesting::AdvanceTime(100); // now 110: the other ticked at 30, 60 and 90
        };
        SchedulerTesting::AdvanceTime(10);
        QCOMPARE(otherTicks, 3);
        SchedulerTesting::AdvanceTime(10); // 120
        QCOMPARE(otherTicks, 4);
    }

    void disabledAndDeletedTimersStaySilent() {
        ManualClock clock;
        Recorder r;
        TTimer stopped;
        stopped.SetInterval(10);
        r.watch(stopped, 1);
        auto deleted = std::make_unique<TTimer>();
        deleted->SetInterval(10);
        r.watch(*deleted, 2);
        TTimer killer; // deletes timer 2 from its own first tick, before 2 is due
        killer.SetInterval(5);
        killer.OnTimer = [&](TObject *) { deleted.reset(); };

        r.run(15);
        stopped.SetEnabled(false);
        r.run(50);
        QCOMPARE(r.ticks, (std::vector<std::pair<int, int>>{{10, 1}}));

        stopped.SetEnabled(true); // a fresh period from now
        r.run(10);
        QCOMPARE(r.ticks.back(), (std::pair<int, int>{75, 1}));
    }

    void changingTheIntervalStartsAFreshPeriod() {
        ManualClock clock;
        Recorder r;
        TTimer t;
        r.watch(t, 1);
        r.run(300);
        t.SetInterval(20);
        r.run(45);
        QCOMPARE(r.ticks, (std::vector<std::pair<int, int>>{{320, 1}, {340, 1}}));
    }

    void thousandsOfTimersTickExactly() {
        ManualClock clock;
        std::vector<std::unique_ptr<TTimer>> timers;
        std::vector<int> counts(3001);
        for (int i = 0; i < 3001; ++i) {
            timers.push_back(std::make_unique<TTimer>());
            timers.back()->SetInterval(20);
            timers.back()->OnTimer = [&counts, i](TObject *) { ++counts[std::size_t(i)]; };
            if (i % 100 == 0) SchedulerTesting::AdvanceTime(1); // spread the phases
        }
        QCOMPARE(SchedulerTesting::ArmedTimers(), 3001);
        SchedulerTesting::AdvanceTime(1000);
        for (int c : counts)
            QVERIFY(c == 50 || c == 51);
        timers.clear();
        QCOMPARE(SchedulerTesting::ArmedTimers(), 0);
    }

    // A tick due less than a millisecond after a pass begins runs in that pass, that
    // little early, rather than on a wakeup of its own up to a millisecond late; each timer
    // keeps its own phase.
    void ticksDueCloseTogetherShareAPass_data() {
        QTest::addColumn<int>("gapMicroseconds");
        QTest::addColumn<bool>("together");
        QTest::newRow("armed together") << 0 << true;
        QTest::newRow("0.3 ms apart") << 300 << true;
        QTest::newRow("just under 1 ms apart") << 999 << true;
        QTest::newRow("1 ms apart") << 1000 << false;
        QTest::newRow("5 ms apart") << 5000 << false;
    }
    void ticksDueCloseTogetherShareAPass() {
        QFETCH(int, gapMicroseconds);
        QFETCH(bool, together);
        using std::chrono::microseconds;
        ManualClock clock;
        TTimer first, second;
        int firstTicks = 0, secondTicks = 0;
        first.OnTimer = [&](TObject *) { ++firstTicks; };
        second.OnTimer = [&](TObject *) { ++secondTicks; };
        first.SetInterval(20);
        SchedulerTesting::AdvanceTime(microseconds(gapMicroseconds));
        second.SetInterval(20);

        for (int period = 1; period <= 3; ++period) {
            // Up to the first timer's deadline.
            SchedulerTesting::AdvanceTime(
                microseconds(20'000 - (period == 1 ? gapMicroseconds : 0)));
            QCOMPARE(firstTicks, period);
            QCOMPARE(secondTicks, together ? period : period - 1);
        }
        SchedulerTesting::AdvanceTime(microseconds(gapMicroseconds));
        QCOMPARE(secondTicks, 3);
    }

    // Timers live in virtual time: a timer armed inside a tick starts from that tick's
    // deadline, so the order of ticks is the same whether they ran on time or late.
    void theOrderOfTicksDoesNotDependOnLateness() {
        const std::vector<int> onTime = tickOrder(0);
        QCOMPARE(std::count(onTime.begin(), onTime.end(), 0), 4); // the clock at 100 ... 400
        QCOMPARE(std::count(onTime.begin(), onTime.end(), 5), 1); // the last ball, at 420
        QCOMPARE(tickOrder(7), onTime);
        QCOMPARE(tickOrder(33), onTime);
    }

    // On the real clock, timers armed while one event is handled start at the same moment,
    // however long the handler took between them: ticks due together then run in the order
    // the timers were armed or last ticked, as on the manual clock and in a game played
    // again. Here the clock's first tick comes before the ball's fifth, both due at 100 ms.
    void timersArmedInOneEventStartTogether() {
        std::vector<int> order; // 0 the clock, 1 the ball
        std::unique_ptr<TTimer> ball, clock;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ball = std::make_unique<TTimer>();
                ball->OnTimer = [&](TObject *) { order.push_back(1); };
                ball->SetInterval(20);
                QThread::usleep(500); // a handler slow between the two
                clock = std::make_unique<TTimer>();
                clock->OnTimer = [&](TObject *) {
                    order.push_back(0);
                    clock->SetEnabled(false);
                };
                clock->SetInterval(100);
            },
            Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(std::count(order.begin(), order.end(), 0) == 1, 5000);
        ball->SetEnabled(false);
        const std::vector<int> first(order.begin(), order.begin() + 5);
        QCOMPARE(first, std::vector<int>({1, 1, 1, 1, 0}));
    }

    // A stall longer than a few ticks pauses every timer alike: a little catching up, then
    // the rest of the stall is as if it had not been; no timer skips ahead of the others.
    void aLongStallPausesEveryTimer() {
        ManualClock clock;
        TTimer fast, slow;
        int fastTicks = 0, slowTicks = 0;
        fast.OnTimer = [&](TObject *) { ++fastTicks; };
        slow.OnTimer = [&](TObject *) { ++slowTicks; };
        fast.SetInterval(20);
        slow.SetInterval(1000);
        SchedulerTesting::AdvanceTime(900);
        QCOMPARE(fastTicks, 45);
        const auto before = Scheduler::TimerNow();
        SchedulerTesting::AdvanceTimeLate(std::chrono::seconds(5), std::chrono::seconds(5));
        QVERIFY2(fastTicks - 45 <= 4, qPrintable(QString::number(fastTicks)));
        QCOMPARE(slowTicks, 0); // its second has not come in the timers' time
        QVERIFY(Scheduler::TimerNow() - before < std::chrono::milliseconds(100));
        SchedulerTesting::AdvanceTime(100); // and on from there
        QCOMPARE(slowTicks, 1);
    }

    void ticksGoOnInsideANestedLoop() {
        TTimer opener, other;
        opener.SetInterval(5);
        other.SetInterval(5);
        int otherTicks = 0, openings = 0;
        other.OnTimer = [&](TObject *) { ++otherTicks; };
        opener.OnTimer = [&](TObject *) {
            opener.SetEnabled(false);
            ++openings;
            // Like a modal message: a nested loop that runs until the other timer ticked three
            // times, 15 ms; without those ticks its guard ends it, and the test fails.
            QEventLoop loop;
            other.OnTimer = [&](TObject *) {
                if (++otherTicks >= 3) loop.quit();
            };
            const LoopGuard guard(std::chrono::seconds(2), [&] { loop.exit(1); });
            loop.exec();
            other.OnTimer = [&](TObject *) { ++otherTicks; };
        };
        QTRY_COMPARE_WITH_TIMEOUT(otherTicks >= 3, true, 5000);
        QCOMPARE(openings, 1);
    }

    // Ticks that take longer than their period must not starve the event loop: other
    // events get their turn between two passes of due timers.
    void overrunningTicksLeaveRoomForEvents() {
        TTimer a, b;
        a.SetInterval(1);
        b.SetInterval(1);
        int ticks = 0, ticksAtEvent = -1;
        auto slowTick = [&](TObject *) {
            // The first tick posts an event; the timers stay behind for 200 ticks.
            if (++ticks == 1)
                QMetaObject::invokeMethod(
                    qApp, [&] { ticksAtEvent = ticks; }, Qt::QueuedConnection);
            if (ticks < 200) QThread::msleep(2);
        };
        a.OnTimer = slowTick;
        b.OnTimer = slowTick;
        QTRY_VERIFY_WITH_TIMEOUT(ticksAtEvent >= 0, 10000);
        QVERIFY2(ticksAtEvent < 20, qPrintable(QString::number(ticksAtEvent)));
    }
};

QTEST_MAIN(TimerTest)
#include "tst_timer.moc"
