/*
 * Plays one scripted game on a PlaygroundFixture in 10 ms steps of the manual clock and returns
 * the formatted replay. Each step moves the pointer, types the god mode key, ends the game if it
 * is time, and only then advances the clock. The outcome is noted while the game's state still
 * stands: in the loss message, or just before the close.
 */
#include "RecordedGame.h"

#include "Outside.h"
#include "Replay.h"
#include "TestSupport.h"

namespace {
constexpr int kStepMs = 10;

void moveTo(TForm1 *form, QPoint at) {
    MovePointerTo(form, at);
    QTest::mouseMove(form, at);
}
} // namespace

QByteArray RecordGame(const RecordedGameOptions &o, RecordedGameOutcome *outcome) {
    PlaygroundFixture playground(o.seed);
    MessageBoxCatcher messages;
    RecordedGameOutcome seen;
    const auto note = [&] { seen = {seen.lost, GameState.Seconds, GameState.BallCount}; };
    messages.whileOpen = [&] {
        note();
        seen.lost = true;
    };
    TForm1 *form = playground.form;
    const QPoint start = o.path.isEmpty() ? kPlaygroundMiddle : o.path.first();
    moveTo(form, start);
    if (o.godModeAtStart) QTest::keyClick(form, 'g');
    ClickPlayground(form, start);
    const auto over = [&] { return !playground.form || GameState.BallCount == 0; };
    int pathAt = 0;
    for (int ms = 0; !over(); ms += kStepMs) {
        // With stepMs 20, point 3 is due at 60 ms. Points that fall due within one step are all
        // sent, in order.
        if (o.stepMs > 0)
            for (; pathAt < o.path.size() && pathAt * o.stepMs <= ms; ++pathAt)
                moveTo(form, o.path[pathAt]);
        if (ms == o.godModeOnAtMs || ms == o.godModeOffAtMs) QTest::keyClick(form, 'g');
        if (ms >= o.endAtMs) {
            if (o.end == RecordedGameOptions::End::Leave) {
                LeavePlaygroundTo(form, {-30, start.y()});
                SchedulerTesting::AdvanceTime(40);
            }
            if (!over()) {
                note();
                form->close();
            }
            break;
        }
        SchedulerTesting::AdvanceTime(kStepMs);
    }
    const TReplay *replay = PlayerOutside().LastReplay();
    if (!replay || !over()) qFatal("RecordGame: the game was not recorded");
    if (outcome) *outcome = seen;
    return FormatReplay(*replay);
}
