// Thousands of short random sequences of clicks, keys, pointer moves, leaves, ticks, seconds
// and long stretches of time, dismissed messages, closed playgrounds and new ones, through the
// real menu and playground windows; the game is checked after every step, also with dozens of
// balls and with the full table of them, and every game is re-simulated from its replay. A failing
// sequence is shrunk and printed with its seed. MORVANE_EVENT_SEED and MORVANE_EVENT_RUNS replay
// one.
#include "EventSequence.h"
#include "TestSupport.h"
#include "uMenue.h"

#include "Application.h"

#include <QTest>

namespace {
std::uint64_t fromEnvironment(const char *name, std::uint64_t fallback) {
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

QString report(std::uint64_t seed, const QString &failure, const std::vector<Step> &steps,
               const char *which = "shortest sequence found") {
    QString text =
        QString("seed %1: %2\n%3 (%4 steps):").arg(seed).arg(failure, which).arg(steps.size());
    for (const Step &step : steps)
        text += QString("\n  %1: %2").arg(step.index).arg(Describe(step));
    return text;
}
} // namespace

class RandomEventsTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { StartLikeTheProgram(); }

    void anySequenceKeepsTheGameWhole() {
        const std::uint64_t first = fromEnvironment("MORVANE_EVENT_SEED", 1);
        const std::uint64_t runs = fromEnvironment("MORVANE_EVENT_RUNS", 2000);
        TForm2 menu(nullptr);
        menu.show();
        std::uint64_t steps = 0;
        Tally tally;
        for (std::uint64_t seed = first; seed < first + runs; ++seed) {
            const std::vector<Step> sequence = GenerateSteps(seed);
            steps += sequence.size();
            const QString failure = RunSteps(&menu, seed, sequence, &tally);
            if (failure.isEmpty()) continue;
            // Each try of a shorter sequence would wait for the time limit again.
            if (TimedOut(failure)) QFAIL(qPrintable(report(seed, failure, sequence, "sequence")));
            const std::vector<Step> shortest = Shrink(&menu, seed, sequence);
            QFAIL(qPrintable(report(seed, RunSteps(&menu, seed, shortest), shortest)));
        }
        qInfo("%llu sequences, %llu steps: %ld games started, %ld lost, %ld closed, %ld replayed "
              "exactly; at most %ld "
              "balls and %ld seconds in a game; %ld sequences reached 24 balls or more, %ld the "
              "full table of %d",
              qulonglong(runs), qulonglong(steps), tally.games, tally.losses, tally.closes,
              tally.replayed, tally.mostBalls, tally.mostSeconds, tally.dozensReached,
              tally.fullReached, TGameState::Capacity);
    }
};

QTEST_MAIN(RandomEventsTest)
#include "tst_random_events.moc"
