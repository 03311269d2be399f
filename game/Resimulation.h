#pragma once

#include "GameState.h"
#include "Outside.h"
#include "Random.h"
#include "Replay.h"
#include "VirtualTimers.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class TForm1;
class TKugel;

// Plays a recorded game again, exactly, on a playground of its own that is never shown, in
// virtual time and as fast as the machine allows: the game's own code runs, fed from the
// replay (its seed, the pointer as the rules read it, the playground's events at the same
// places between the ticks, its end). It checks the state against the replay's hash at every
// clock second and the end against the replay's result, and stops at the first difference.
//
// It sets the player's game aside while it runs (GameState, the random streams, where timers
// are armed) and puts it back after each call, so it can run beside a player's session.
// Nothing it does reaches the player: no message, no best time, no recording, no sound.
//
// By default it draws nothing. With drawing on, the playground's canvas holds the picture as
// the player saw it; everything that shows was drawn since the last full wipe (PictureClears
// counts them), so a viewer that seeks runs a copy without drawing to the target, notes where
// the picture was last wiped, and runs another without drawing to there and with drawing on
// from there.
class TResimulation {
  public:
    explicit TResimulation(const TReplay &replay);
    ~TResimulation();
    TResimulation(const TResimulation &) = delete;
    TResimulation &operator=(const TResimulation &) = delete;

    void SetDrawing(bool drawing);

    // Plays on until the game's time reaches `ms` milliseconds since its start (what falls
    // due then included), until it ends, or until it parts from the replay.
    void RunUntil(std::int64_t ms);
    void RunToEnd();

    // The game has ended, or has parted from the replay: it runs no further.
    bool Ended() const { return ended_; }
    // Where it stands: the game's time of the last tick run, ticks run, the clock and balls.
    std::int64_t Now() const;
    std::uint64_t Ticks() const { return ticks_; }
    int Seconds() const { return seconds_; }
    int Objects() const { return objects_; }
    // God mode was on at some moment of the game, as the rules saw it when the game ended
    // (or when it parted from the replay).
    bool GodModeUsed() const { return godModeUsed_; }
    // The playground it runs on (never shown); gone once the game has been lost and the
    // playground has closed itself, as the player's does.
    TForm1 *Playground() const { return form_; }
    long PictureClears() const;

    // The first clock second whose state is not the replay's, with what differs; 0 while
    // all agrees. A game that ends otherwise than the replay says differs at the second it
    // ended or should have ended.
    int DivergedAt() const { return divergedAt_; }
    const QString &Divergence() const { return divergence_; }
    // The game ended as the replay says, with the same state at every second.
    bool Matches() const { return ended_ && divergedAt_ == 0; }

    // Called with the loss message when the game is lost, while the picture still shows the
    // loss (the playground is wiped and closed right after).
    std::function<void(const String &text)> OnMessage;

  private:
    class Side;
    class Borrow;
    void start();
    void step(VirtualTimers::Time limit);
    void deliver(const TReplayEvent &e);
    void nextEvent();
    void checkSecond();
    void ended(TGameEnd how);
    void diverge(int second, const QString &what);
    void release();

    const TReplay replay_;
    std::unique_ptr<Side> side_;
    VirtualTimers timers_;
    TReplayEvents events_;
    TReplayEvent event_;
    bool eventPending_ = false;

    // The game set aside while the player's is in place.
    TGameState state_;
    TRandomState random_;

    QPointer<TForm1> form_;
    QList<QPointer<TKugel>> released_; // balls the game let go, not yet deleted
    std::uint64_t ticks_ = 0;
    int seconds_ = 0;
    int objects_ = 0;
    bool godModeUsed_ = false;
    bool ended_ = false;
    int divergedAt_ = 0;
    QString divergence_;
};
