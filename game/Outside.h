#pragma once

#include "Replay.h"
#include "Types.h"

class TForm1;

// Everything the rules take from outside the game and give back to it, beyond the
// playground's own events and the timers' ticks: the seed of a game's random numbers, the
// pointer as the rules read it, the end of a game with its result, the loss message and
// the sound effects. The player's playgrounds use the player's side, which reads the real
// pointer, records every game, keeps best times, shows the message and plays the effects; a
// re-simulation has a side of its own that gives the recorded values back, shows nothing and
// is silent.
class TOutside {
  public:
    virtual ~TOutside() = default;
    // A game starts on the playground: seeds both random streams for it.
    virtual void GameStarts(TForm1 *form) = 0;
    // Where the pointer is, in the playground's client coordinates.
    virtual TPoint Pointer(TForm1 *form) = 0;
    // The game has just ended, its clock stopped, its counters not yet reset.
    virtual void GameEnds(TForm1 *form, TGameEnd end) = 0;
    // The loss message; returns once the player has dismissed it.
    virtual void Message(const String &text) = 0;
    // A sound effect (Effects.h), the moment its rule fires.
    virtual void PlaySound(const String &effect) = 0;
};

class TRecorder;

// The player's side.
class TPlayerOutside : public TOutside {
  public:
    TPlayerOutside();
    ~TPlayerOutside() override;

    void GameStarts(TForm1 *form) override;
    TPoint Pointer(TForm1 *form) override;
    void GameEnds(TForm1 *form, TGameEnd end) override;
    void Message(const String &text) override;
    void PlaySound(const String &effect) override;

    // The replay of the last game that ended, lost or closed; empty before the first.
    const TReplay *LastReplay() const { return last_.get(); }

    // The benchmark weighs what recording costs by switching it off and on within a game;
    // a game recorded in part has no replay kept.
    void SetRecording(bool on);

  private:
    std::unique_ptr<TRecorder> recorder_;
    std::unique_ptr<TReplay> last_;
    bool recording_ = true;
    bool whole_ = false; // the running game is recorded from its start
    QByteArray ticket_;  // the world table's ticket the running game plays with, if any
};

// The one player's side of the program.
TPlayerOutside &PlayerOutside();
