// The queue of deadlines behind every timer, on its own, in time that the test sets: the
// earliest deadline first, equal deadlines in the order armed or re-armed, stale handles
// harmless, and late deadlines all kept, in order. And the re-simulation's VirtualTimers,
// which must tick in the very order the queue does. No Qt application: neither needs one.
#include "DeadlineQueue.h"
#include "VirtualTimers.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace std::chrono_literals;
using TimePoint = DeadlineQueue::TimePoint;
using Duration = DeadlineQueue::Duration;

namespace {
// The scheduler takes what falls due less than a millisecond after its pass begins.
constexpr Duration kEarly = 1ms;

struct Client : TickClient {
    int id = 0;
    void Tick() override {}
};

// A queue, clients numbered from 0, and the time, which only the test moves on.
class Clocked {
  public:
    explicit Clocked(int clients = 64) : clients_(std::size_t(clients)) {
        for (int i = 0; i < clients; ++i)
            clients_[std::size_t(i)].id = i;
    }

    TickHandle Arm(int id, Duration period) { return queue.Arm(&ClientOf(id), period, now); }
    Client &ClientOf(int id) { return clients_[std::size_t(id)]; }

    // Moves the time on and takes every deadline due, as a pass of the scheduler does, calling
    // `during` for each as its tick; returns the clients in the order taken.
    std::vector<int> Pass(Duration by, const std::function<void(int)> &during = {}) {
        now += by;
        std::vector<int> taken;
        while (TickClient *client = queue.TakeDue(now + kEarly - 1ns)) {
            taken.push_back(static_cast<Client *>(client)->id);
            if (during) during(taken.back());
        }
        return taken;
    }

    DeadlineQueue queue;
    TimePoint now = TimePoint{} + 1h;

  private:
    std::vector<Client> clients_;
};

// The order the queue promises, kept the plain way: every armed deadline looked at for the
// earliest, equal ones by the order of arming, put back by the same rule.
class Reference {
  public:
    void Arm(int id, Duration period, TimePoint now) {
        at(id) = {true, period, now + period, sequence_++};
    }
    void Disarm(int id) { at(id).armed = false; }
    bool Armed(int id) const {
        return std::size_t(id) < timers_.size() && timers_[std::size_t(id)].armed;
    }

    std::optional<int> TakeDue(TimePoint horizon) {
        std::optional<int> first;
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            const Timer &t = timers_[i];
            if (!t.armed) continue;
            const Timer *f = first ? &timers_[std::size_t(*first)] : nullptr;
            if (!f || t.due < f->due || (t.due == f->due && t.sequence < f->sequence))
                first = int(i);
        }
        if (!first || timers_[std::size_t(*first)].due > horizon) return std::nullopt;
        Timer &t = timers_[std::size_t(*first)];
        t.due += t.period;
        t.sequence = sequence_++;
        return first;
    }

  private:
    struct Timer {
        bool armed = false;
        Duration period{};
        TimePoint due{};
        std::uint64_t sequence = 0;
    };
    Timer &at(int id) {
        if (std::size_t(id) >= timers_.size()) timers_.resize(std::size_t(id) + 1);
        return timers_[std::size_t(id)];
    }
    std::vector<Timer> timers_;
    std::uint64_t sequence_ = 0;
};

// The same timers on the scheduler's queue and on the re-simulation's VirtualTimers, told the
// same things in the same order: what an event does between ticks, and what a tick does to
// the timers while it runs. The queue is taken from as the scheduler does, the virtual timers
// run as the re-simulation runs them.
class Twins {
  public:
    // What the game does to one timer: arms it afresh (disarming it first if armed, as a
    // timer whose interval changes does), or disarms it.
    struct Change {
        int id = -1;      // none
        bool own = false; // made by a tick to its own timer, whatever id says
        bool arm = false;
        std::chrono::milliseconds period{};
    };

    explicit Twins(int timers)
        : onQueue_(std::size_t(timers)), onVirtual_(std::size_t(timers)),
          queueHandles_(std::size_t(timers)), virtualHandles_(std::size_t(timers)) {
        for (int id = 0; id < timers; ++id) {
            onQueue_[std::size_t(id)].id = id;
            onVirtual_[std::size_t(id)] = {this, id};
        }
    }

    // Between ticks: from the deadline of the last tick, the re-simulation's time of events.
    void Outside(const Change &change) {
        applyToQueue(change, queueNow_);
        applyToVirtual(change);
    }

    // Runs the next tick on both, which makes `during` its change. Returns the timer that ticked on
    // the queue and on the virtual timers, or -1.
    std::pair<int, int> Tick(Change during) {
        TimePoint due;
        TickClient *client = queue.TakeDue(TimePoint::max(), &due);
        const int onQueue = client ? static_cast<Client *>(client)->id : -1;
        if (client) {
            queueNow_ = due;
            applyToQueue(resolve(during, onQueue), due);
        }
        ticked_ = -1;
        during_ = during;
        if (virtualTimers.NextDue()) virtualTimers.RunFound();
        return {onQueue, ticked_};
    }

    std::optional<Duration> QueueNextDue() {
        const std::optional<TimePoint> due = queue.NextDue();
        return due ? std::optional<Duration>(*due - TimePoint{}) : std::nullopt;
    }
    Duration QueueNow() const { return queueNow_ - TimePoint{}; }
    bool Armed(int id) const { return queue.Armed(queueHandles_[std::size_t(id)]); }

    DeadlineQueue queue;
    VirtualTimers virtualTimers;

  private:
    struct VirtualClient : TickClient {
        Twins *twins = nullptr;
        int id = 0;
        VirtualClient() = default;
        VirtualClient(Twins *t, int i) : twins(t), id(i) {}
        void Tick() override {
            twins->ticked_ = id;
            twins->applyToVirtual(resolve(twins->during_, id));
        }
    };

    static Change resolve(Change change, int ticking) {
        if (change.own) change.id = ticking;
        return change;
    }
    void applyToQueue(const Change &change, TimePoint from) {
        if (change.id < 0) return;
        TickHandle &handle = queueHandles_[std::size_t(change.id)];
        queue.Disarm(handle);
        if (change.arm) handle = queue.Arm(&onQueue_[std::size_t(change.id)], change.period, from);
    }
    void applyToVirtual(const Change &change) {
        if (change.id < 0) return;
        TickHandle &handle = virtualHandles_[std::size_t(change.id)];
        virtualTimers.Disarm(handle);
        if (change.arm)
            handle = virtualTimers.Arm(&onVirtual_[std::size_t(change.id)], change.period);
    }

    std::vector<Client> onQueue_;
    std::vector<VirtualClient> onVirtual_;
    std::vector<TickHandle> queueHandles_;
    std::vector<TickHandle> virtualHandles_;
    TimePoint queueNow_{};
    Change during_;
    int ticked_ = -1;
};

using Order = std::vector<int>;
} // namespace

class DeadlineQueueTest : public QObject {
    Q_OBJECT

  private slots:
    void earliestFirstAndOnlyWhatIsDue() {
        Clocked c;
        const TimePoint start = c.now;
        c.Arm(0, 30ms);
        c.Arm(1, 10ms);
        c.Arm(2, 20ms);
        QCOMPARE(c.queue.NextDue(), start + 10ms);
        QCOMPARE(c.Pass(9ms), Order{});              // 1 is due a whole millisecond later
        QCOMPARE(c.Pass(1ns), Order{1});             // now less than that: taken a little early
        QCOMPARE(c.Pass(20ms), (Order{2, 1, 0, 1})); // at 30: 2 and 1 were due at 20
        QCOMPARE(c.queue.NextDue(), start + 40ms);
    }

    // Equal deadlines come out in the order they were armed, or put back after a tick, also
    // across periods.
    void equalDeadlinesInTheOrderArmed() {
        Clocked c;
        for (int id : {3, 0, 4, 1, 2})
            c.Arm(id, 20ms);
        QCOMPARE(c.Pass(20ms), (Order{3, 0, 4, 1, 2}));
        QCOMPARE(c.Pass(20ms), (Order{3, 0, 4, 1, 2}));

        Clocked p;
        p.Arm(0, 20ms);
        p.Arm(1, 10ms);
        p.Arm(2, 1000ms);
        for (int pass = 0; pass < 98; ++pass)
            p.Pass(10ms);                            // at 980: 0 is put back for 1000, 1 for 990
        p.Arm(3, 20ms);                              // due at 1000 too
        QCOMPARE(p.Pass(10ms), Order{1});            // put back for 1000, after 3 was armed
        QCOMPARE(p.Pass(10ms), (Order{2, 0, 3, 1})); // all due at 1000
    }

    // A tick may disarm, re-arm and arm timers; what it disarms never ticks again, even when
    // it was due in the same pass, and what it arms ticks a whole period later.
    void armingAndDisarmingInsideATick() {
        Clocked c;
        std::vector<TickHandle> handles(5);
        for (int id = 0; id < 4; ++id)
            handles[std::size_t(id)] = c.Arm(id, 20ms);
        const Order first = c.Pass(20ms, [&](int id) {
            if (id == 0) c.queue.Disarm(handles[2]); // due in this pass, after 0
            if (id == 1) { // a fresh interval: disarmed and armed again from now
                c.queue.Disarm(handles[1]);
                handles[1] = c.Arm(1, 5ms);
            }
            if (id == 3) handles[4] = c.Arm(4, 10ms);
        });
        QCOMPARE(first, (Order{0, 1, 3}));
        QCOMPARE(c.queue.ArmedCount(), 4);
        QCOMPARE(c.Pass(5ms), Order{1});
        QCOMPARE(c.Pass(5ms), (Order{4, 1})); // at 30: 4 was armed before 1 was put back
        QCOMPARE(c.Pass(5ms), Order{1});
        QCOMPARE(c.Pass(5ms), (Order{0, 3, 4, 1})); // 2 never ticks again
    }

    // A handle names one arming: disarming it twice, or once its slot serves another timer,
    // leaves the others alone.
    void staleHandlesAreHarmless() {
        Clocked c;
        QVERIFY(!TickHandle{});
        c.queue.Disarm({}); // no arming at all
        const TickHandle first = c.Arm(0, 20ms);
        QVERIFY(c.queue.Armed(first));
        c.queue.Disarm(first);
        c.queue.Disarm(first);
        QVERIFY(!c.queue.Armed(first));
        QCOMPARE(c.queue.ArmedCount(), 0);

        const TickHandle second = c.Arm(1, 20ms); // takes the slot that first had
        QCOMPARE(second.slot, first.slot);
        QVERIFY(second != first);
        c.queue.Disarm(first);
        QVERIFY(c.queue.Armed(second));
        QCOMPARE(c.queue.ArmedCount(), 1);
        QCOMPARE(c.Pass(20ms), Order{1});
        QCOMPARE(c.Pass(200ms), Order(10, 1)); // far behind: every deadline missed, in order

        c.queue.Disarm(second);
        QCOMPARE(c.Pass(20ms), Order{});
        QCOMPARE(c.queue.NextDue(), std::nullopt);
    }

    // Late ticks all catch up, however late, and the timer keeps its phase: what a long stall
    // does to the game is the scheduler's business (it pauses the timers' virtual time).
    void lateTicks_data() {
        QTest::addColumn<Duration>("pause");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Duration>("nextAfterPause");
        QTest::newRow("on time") << Duration(20ms) << 1 << Duration(20ms);
        QTest::newRow("19.5 ms late") << Duration(39'500us) << 2 << Duration(20'500us);
        QTest::newRow("25 ms late") << Duration(45ms) << 2 << Duration(15ms);
        QTest::newRow("41 ms late") << Duration(61ms) << 3 << Duration(19ms);
        QTest::newRow("3 s late") << Duration(3020ms) << 151 << Duration(20ms);
    }
    void lateTicks() {
        QFETCH(Duration, pause);
        QFETCH(int, ticks);
        QFETCH(Duration, nextAfterPause);
        Clocked c;
        c.Arm(0, 20ms);
        QCOMPARE(int(c.Pass(pause).size()), ticks);
        QCOMPARE(c.queue.NextDue(), c.now + nextAfterPause);
    }

    // Random armings, disarmings and passes, also inside ticks (arming from the deadline of
    // the tick, as the scheduler does), also with more periods than the queue has lanes and
    // stalls that make timers late, come out in exactly the order of the plain reference.
    void sameOrderAsTheReference_data() {
        QTest::addColumn<int>("timers");
        QTest::addColumn<std::vector<int>>("periods"); // in milliseconds
        QTest::addColumn<std::uint64_t>("seed");
        QTest::addColumn<int>("passes");
        const std::vector<int> game{20, 1000};
        const std::vector<int> many{20, 1000, 7, 3, 13, 50, 1, 20, 20, 20};
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            QTest::addRow("a game's periods, seed %llu", qulonglong(seed))
                << 40 << game << seed << 2000;
            QTest::addRow("ten periods, seed %llu", qulonglong(seed)) << 40 << many << seed << 2000;
        }
        QTest::newRow("a full table of balls") << 3002 << game << std::uint64_t(7) << 300;
    }
    void sameOrderAsTheReference() {
        QFETCH(int, timers);
        QFETCH(std::vector<int>, periods);
        QFETCH(std::uint64_t, seed);
        QFETCH(int, passes);
        std::mt19937_64 rng(seed);
        const auto chance = [&rng](int percent) { return int(rng() % 100) < percent; };
        Clocked c(timers);
        Reference reference;
        auto handles = std::vector<TickHandle>(std::size_t(timers));
        const auto arm = [&](int id, TimePoint from) {
            const Duration period = std::chrono::milliseconds(periods[rng() % periods.size()]);
            c.queue.Disarm(handles[std::size_t(id)]);
            handles[std::size_t(id)] = c.queue.Arm(&c.ClientOf(id), period, from);
            reference.Arm(id, period, from);
        };
        const auto disarm = [&](int id) {
            c.queue.Disarm(handles[std::size_t(id)]);
            reference.Disarm(id);
        };
        // What a player's game or a tick does to the timers.
        const auto meddle = [&](int percent, TimePoint from) {
            if (!chance(percent)) return;
            const int id = int(rng() % unsigned(timers));
            chance(70) ? arm(id, from) : disarm(id);
        };

        for (int id = 0; id < timers; ++id) {
            arm(id, c.now);
            if (chance(10)) c.now += 1ms; // spread the phases
        }
        long taken = 0;
        for (int pass = 0; pass < passes; ++pass) {
            meddle(30, c.now);
            Duration by = std::chrono::microseconds(rng() % 3000);
            // A stall, as long as the scheduler lets the timers fall behind.
            if (chance(2)) by = std::chrono::milliseconds(rng() % 51);
            c.now += by;
            const TimePoint horizon = c.now + kEarly - 1ns;
            for (;;) {
                TimePoint due;
                TickClient *client = c.queue.TakeDue(horizon, &due);
                const std::optional<int> expected = reference.TakeDue(horizon);
                const int id = client ? static_cast<Client *>(client)->id : -1;
                QCOMPARE(id, expected.value_or(-1));
                if (!client) break;
                ++taken;
                meddle(timers > 100 ? 0 : 5, due);
            }
            int armed = 0;
            for (int id = 0; id < timers; ++id) {
                QCOMPARE(c.queue.Armed(handles[std::size_t(id)]), reference.Armed(id));
                armed += reference.Armed(id) ? 1 : 0;
            }
            QCOMPARE(c.queue.ArmedCount(), armed);
        }
        QVERIFY(taken > passes);
    }
    // Random armings, re-armings and disarmings between ticks and inside them (a tick often
    // changing its own timer), also with more periods than the queue has lanes: the virtual
    // timers of the re-simulation tick in exactly the queue's order, at the same deadlines.
    void virtualTimersKeepTheQueuesOrder_data() {
        QTest::addColumn<int>("timers");
        QTest::addColumn<std::vector<int>>("periods"); // in milliseconds
        QTest::addColumn<std::uint64_t>("seed");
        QTest::addColumn<int>("ticks");
        const std::vector<int> game{20, 1000};
        const std::vector<int> many{20, 1000, 7, 3, 13, 50, 1, 20, 20, 20};
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            QTest::addRow("a game's periods, seed %llu", qulonglong(seed))
                << 40 << game << seed << 20000;
            QTest::addRow("ten periods, seed %llu", qulonglong(seed))
                << 40 << many << seed << 20000;
        }
        QTest::newRow("a full table of balls") << 3002 << game << std::uint64_t(7) << 60000;
    }
    void virtualTimersKeepTheQueuesOrder() {
        QFETCH(int, timers);
        QFETCH(std::vector<int>, periods);
        QFETCH(std::uint64_t, seed);
        QFETCH(int, ticks);
        std::mt19937_64 rng(seed);
        const auto chance = [&rng](int percent) { return int(rng() % 100) < percent; };
        // A change to a random timer, or (ownTimer) to the one ticking.
        const auto change = [&](bool ownTimer) {
            Twins::Change c;
            c.own = ownTimer;
            c.id = int(rng() % unsigned(timers));
            c.arm = chance(70);
            c.period = std::chrono::milliseconds(periods[rng() % periods.size()]);
            return c;
        };
        Twins twins(timers);
        for (int id = 0; id < timers; ++id) // the game starts: every timer armed together
            twins.Outside(
                {id, false, true, std::chrono::milliseconds(periods[rng() % periods.size()])});

        int ran = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            while (chance(timers > 100 ? 1 : 20)) // events between ticks
                twins.Outside(change(false));
            const std::optional<Duration> due = twins.QueueNextDue();
            QCOMPARE(twins.virtualTimers.NextDue(), due);
            if (!due) { // all disarmed: the game goes on with one timer armed afresh
                twins.Outside(change(false));
                continue;
            }
            QVERIFY(!twins.virtualTimers.RunNext(*due - 1ns)); // not due yet
            Twins::Change during;
            if (chance(timers > 100 ? 2 : 15)) during = change(chance(50));
            const auto [onQueue, onVirtual] = twins.Tick(during);
            QCOMPARE(onVirtual, onQueue);
            QCOMPARE(twins.virtualTimers.Now(), twins.QueueNow());
            QCOMPARE(twins.virtualTimers.Armed(), twins.queue.ArmedCount());
            ++ran;
        }
        QVERIFY(ran > ticks / 2);
    }
};

QTEST_APPLESS_MAIN(DeadlineQueueTest)
#include "tst_deadline_queue.moc"
