/*
 * Runs the game's own code on virtual timers and feeds it what a replay recorded. The constructor
 * swaps this game's state in, builds a playground and starts the game; RunUntil swaps the state in
 * again and hands over to step, which interleaves recorded events with timer ticks by counting the
 * ticks. Side answers the game's pointer readings and passes its end on to ended. Both ended and
 * diverge set ended_, which stops step for good. Code here that touches GameState needs a live
 * Borrow, or it would act on the player's game.
 */
#include "Resimulation.h"

#include "Kugel.h"
#include "StateHash.h"
#include "uMain.h"

#include <limits>

using namespace std::chrono_literals;

namespace {
// A reading number the count does not reach in practice, so the last pointer value holds once the
// changes run out.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

QString endName(TGameEnd end) {
    return end == TGameEnd::Lost ? "was lost" : "was closed";
}
} // namespace

// What the rules read and tell, from and to the replay.
class TResimulation::Side : public TOutside {
  public:
    Side(TResimulation &owner, const TReplay &replay)
        : owner_(owner), changes_(replay), pointer_{replay.Start.MarkerX, replay.Start.MarkerY} {
        take();
    }

    void GameStarts(TForm1 *) override { RandSeed(owner_.replay_.Seed); }
    TPoint Pointer(TForm1 *) override {
        // Counted before comparing, because a change's number includes its own reading. With
        // changes at readings 3 and 7, readings 1 and 2 give the marker, 3 to 6 the first change,
        // and 7 onwards the second.
        if (++reads_ == next_.read) {
            pointer_ = {next_.X, next_.Y};
            take();
        }
        return pointer_;
    }
    void GameEnds(TForm1 *, TGameEnd end) override { owner_.ended(end); }
    void Message(const String &text) override {
        if (owner_.OnMessage) owner_.OnMessage(text);
    }
    void PlaySound(const String &) override {} // a game played again is silent

  private:
    void take() {
        if (!changes_.Next(next_)) next_.read = kNever;
    }

    TResimulation &owner_;
    TPointerChanges changes_;
    TPointerChange next_;
    std::uint64_t reads_ = 0;
    TPoint pointer_;
};

// While it lives, the re-simulated game is in place of the player's.
class TResimulation::Borrow {
  public:
    // The previous timer host and tick observer are remembered, and the destructor puts everything
    // back in reverse order.
    explicit Borrow(TResimulation &r) : r_(r) {
        std::swap(GameState, r_.state_);
        std::swap(RandomState(), r_.random_);
        host_ = Scheduler::SetTimerHost(&r_.timers_);
        observer_ = Scheduler::SetTickObserver(nullptr);
    }
    ~Borrow() {
        Scheduler::SetTickObserver(observer_);
        Scheduler::SetTimerHost(host_);
        std::swap(RandomState(), r_.random_);
        std::swap(GameState, r_.state_);
    }
    Borrow(const Borrow &) = delete;
    Borrow &operator=(const Borrow &) = delete;

  private:
    TResimulation &r_;
    TimerHost *host_;
    TickObserver *observer_;
};

TResimulation::TResimulation(const TReplay &replay)
    : replay_(replay), side_(std::make_unique<Side>(*this, replay_)), events_(replay_) {
    const Borrow borrow(*this);
    start();
}

// The balls are reached through GameState, so this game has to be in place while they are freed.
TResimulation::~TResimulation() {
    const Borrow borrow(*this);
    release();
}

// The outside, the size and the starting values go in before NewGame, which depends on them. The
// first event is fetched last, so that step finds eventPending_ already telling whether there is
// one.
void TResimulation::start() {
    const TReplayStart &s = replay_.Start;
    auto *form = new TForm1(nullptr);
    form_ = form;
    form->Outside = side_.get();
    form->Canvas->SetDiscarding(true);
    form->SetClientWidth(s.ClientWidth);
    form->SetClientHeight(s.ClientHeight);
    GameState.Form1 = form;
    GameState.GodMode = s.GodMode;
    GameState.RandomColours = s.RandomColours;
    GameState.MarkerX = s.MarkerX;
    GameState.MarkerY = s.MarkerY;
    form->NewGame();
    objects_ = GameState.BallCount;
    godModeUsed_ = GameState.GodModeUsed;
    nextEvent();
}

// A ball may be in the table, in released_, or in both. A QPointer turns null when its ball is
// deleted, so one listed twice or already gone is not deleted again. The table is emptied first,
// so that no freed ball stays in it.
void TResimulation::release() {
    for (int i = 0; i < GameState.BallCount; ++i)
        released_.append(GameState.Balls[std::size_t(i)]);
    GameState.Balls.fill(nullptr);
    GameState.BallCount = 0;
    for (const QPointer<TKugel> &ball : std::as_const(released_))
        delete ball.data();
    released_.clear();
    delete form_.data();
}

// form_ turns null once the playground is deleted; the call then does nothing.
void TResimulation::SetDrawing(bool drawing) {
    if (form_) form_->Canvas->SetDiscarding(!drawing);
}

long TResimulation::PictureClears() const {
    return form_ ? form_->Canvas->Clears() : 0;
}

std::int64_t TResimulation::Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(timers_.Now()).count();
}

void TResimulation::RunUntil(std::int64_t ms) {
    if (ended_) return;
    const Borrow borrow(*this);
    step(std::chrono::milliseconds(ms));
}

void TResimulation::RunToEnd() {
    // Dividing by a million leaves room to convert the limit from milliseconds to nanoseconds
    // without overflow.
    RunUntil(std::numeric_limits<std::int64_t>::max() / 1'000'000);
}

void TResimulation::nextEvent() {
    eventPending_ = events_.Next(event_);
}

// Events whose tick equals ticks_ go first, then the next timer tick: those recorded with tick 12
// are delivered after the twelfth timer tick and before the thirteenth. Returning at the limit
// leaves the event or timer waiting, so the next call resumes at the same place.
void TResimulation::step(VirtualTimers::Time limit) {
    const std::uint64_t end = replay_.Result.Ticks;
    while (!ended_) {
        // What reached the playground after the ticks run so far, in its order.
        while (eventPending_ && event_.tick == ticks_) {
            // An event is not placed before the clock: with the clock at 25 ms, one stamped 20 ms
            // counts as 25.
            const VirtualTimers::Time at =
                std::max<VirtualTimers::Time>(std::chrono::milliseconds(event_.ms), timers_.Now());
            if (at > limit) return;
            // The following event is fetched before this one is delivered, because delivery may
            // end the game, and ended takes a pending event as a sign that the replay had more to
            // come.
            const TReplayEvent e = event_;
            nextEvent();
            deliver(e);
            if (ended_) return;
            checkSecond();
        }
        // A closing comes from outside, so it is emitted here; a loss has to come out of an
        // earlier tick or event.
        if (ticks_ == end) {
            if (replay_.Result.End == TGameEnd::Closed) {
                TCloseAction action = caHide;
                emit form_->OnClose(form_, action);
            }
            if (!ended_)
                diverge(seconds_ + 1, QString("the game goes on after %1 ticks, where the replay "
                                              "says it %2")
                                          .arg(ticks_)
                                          .arg(endName(replay_.Result.End)));
            return;
        }
        const std::optional<VirtualTimers::Time> due = timers_.NextDue();
        if (!due) {
            diverge(seconds_ + 1, "no timer runs, where the replay goes on");
            return;
        }
        if (*due > limit) return;
        // Counted before it runs, since a game that ends inside the tick calls ended, which
        // compares ticks_ with a total that includes that tick.
        ++ticks_;
        timers_.RunFound();
        if (!ended_) checkSecond();
    }
}

void TResimulation::deliver(const TReplayEvent &e) {
    TForm1 *form = form_;
    switch (e.kind) {
    case TReplayEvent::Click:
        emit form->OnClick(form);
        break;
    case TReplayEvent::Key:
        emit form->OnKeyPress(form, QChar(char16_t(e.A)));
        break;
    case TReplayEvent::Move:
        emit form->OnMouseMove(form, 0, e.A, e.B);
        break;
    case TReplayEvent::Leave:
        emit form->OnMouseLeave(form);
        break;
    case TReplayEvent::ClockTick:
        form->Zeit->Tick();
        break;
    case TReplayEvent::BallTick:
        // Index 5 with five balls lies outside the table, and the message calls it ball 6 of 5.
        if (e.A >= GameState.BallCount) {
            diverge(
                seconds_ + 1,
                QString("the replay ticks ball %1 of %2").arg(e.A + 1).arg(GameState.BallCount));
            return;
        }
        GameState.Balls[std::size_t(e.A)]->MoveTimer->Tick();
        break;
    }
}

// Compares hashes only when the clock has moved, yet notes god mode on every call. Second 1
// belongs to hash 0, so both bounds are tested before the list is indexed.
void TResimulation::checkSecond() {
    godModeUsed_ = godModeUsed_ || GameState.GodModeUsed;
    const int second = GameState.Seconds;
    if (second == seconds_) return;
    seconds_ = second;
    objects_ = GameState.BallCount;
    if (second > replay_.SecondHashes.size())
        diverge(second, "the game goes on past the end the replay records");
    else if (second < 1 || GameStateHash() != replay_.SecondHashes[second - 1])
        diverge(second, "the state of the game differs from the replay's");
}

void TResimulation::ended(TGameEnd how) {
    // The result is still in place; the game lets its balls go right after.
    seconds_ = GameState.Seconds;
    objects_ = GameState.BallCount;
    godModeUsed_ = godModeUsed_ || GameState.GodModeUsed;
    for (int i = 0; i < GameState.BallCount; ++i)
        released_.append(GameState.Balls[std::size_t(i)]);
    ended_ = true;
    const TReplayResult &r = replay_.Result;
    if (how == r.End && ticks_ == r.Ticks && seconds_ == r.Seconds && objects_ == r.Objects &&
        !eventPending_)
        return;
    // One past the earlier of the two ends: a loss at second 37 against a replay of 40 gives 38.
    diverge(std::min(seconds_, r.Seconds) + 1,
            QString("the game %1 at second %2 after %3 ticks with %4 balls%5; the replay says "
                    "it %6 at second %7 after %8 ticks with %9 balls")
                .arg(endName(how))
                .arg(seconds_)
                .arg(ticks_)
                .arg(objects_)
                .arg(eventPending_ ? " before the replay's last events" : "")
                .arg(endName(r.End))
                .arg(r.Seconds)
                .arg(r.Ticks)
                .arg(r.Objects));
}

// Keeps only the first difference. The second is raised to at least 1, because 0 in divergedAt_
// means that all agrees.
void TResimulation::diverge(int second, const QString &what) {
    ended_ = true;
    if (divergedAt_ != 0) return;
    divergedAt_ = std::max(second, 1);
    divergence_ = what;
}
