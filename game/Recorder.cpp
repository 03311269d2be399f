/*
 * Notes what a running game takes in and hands it to the builder, which packs it into a replay.
 * Playground events arrive through signals, ticks through the scheduler's observer slot, and
 * pointer readings from the player's outside. Each record is placed by the count of ticks or
 * readings so far, and Finish adds the seed and the result.
 */
#include "Recorder.h"

#include "GameState.h"
#include "Scheduler.h"
#include "StateHash.h"
#include "uMain.h"

namespace {
TReplayStart startOf(const TForm1 *form) {
    TReplayStart s;
    s.GodMode = GameState.GodMode;
    s.RandomColours = GameState.RandomColours;
    s.MarkerX = GameState.MarkerX;
    s.MarkerY = GameState.MarkerY;
    s.ClientWidth = form->ClientWidth();
    s.ClientHeight = form->ClientHeight();
    return s;
}
} // namespace

// The marker stands for the last known pointer position, here and in the builder, so a first
// reading equal to it adds no change.
TRecorder::TRecorder(TForm1 *form, std::uint64_t seed)
    : form_(form), seed_(seed),
      builder_(startOf(form)), pointer_{GameState.MarkerX, GameState.MarkerY},
      seconds_(GameState.Seconds) {
    start_ = Scheduler::TimerNow();
    Scheduler::SetTickObserver(this);
    // After the playground's own handlers, which run no tick: the same place between ticks.
    connect(form, &TForm::OnClick, this, [this] { event(TReplayEvent::Click); });
    connect(form, &TForm::OnKeyPress, this,
            [this](TObject *, QChar key) { event(TReplayEvent::Key, key.unicode()); });
    connect(form, &TForm::OnMouseMove, this,
            [this](TObject *, TShiftState, int x, int y) { event(TReplayEvent::Move, x, y); });
    connect(form, &TForm::OnMouseLeave, this, [this] { event(TReplayEvent::Leave); });
}

TRecorder::~TRecorder() {
    // Another observer may have taken the slot since; that one stays.
    if (Scheduler::CurrentTickObserver() == this) Scheduler::SetTickObserver(nullptr);
}

void TRecorder::pointerChanged(TPoint p) {
    pointer_ = p;
    builder_.AddPointerChange({reads_, p.X, p.Y});
}

void TRecorder::event(TReplayEvent::Kind kind, int a, int b) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::TimerNow() - start_)
            .count();
    builder_.AddEvent({kind, ticks_, std::int64_t(ms), a, b});
}

void TRecorder::UnscheduledTickStarts(TTimer *timer) {
    // A tick of neither the clock nor a current ball leaves no event. A ball is noted by its
    // index, since a timer's address means nothing in a replay.
    if (form_ && timer == form_->Zeit) {
        event(TReplayEvent::ClockTick);
        return;
    }
    for (int i = 0; i < GameState.BallCount; ++i)
        if (GameState.Balls[std::size_t(i)]->MoveTimer == timer) {
            event(TReplayEvent::BallTick, i);
            return;
        }
}

int TRecorder::secondsNow() {
    return GameState.Seconds;
}

void TRecorder::hashSecond() {
    seconds_ = GameState.Seconds;
    builder_.AddSecondHash(GameStateHash());
}

TReplay TRecorder::Finish(TGameEnd end) {
    return builder_.Finish(seed_, {GameState.Seconds, GameState.BallCount, ticks_, end});
}
