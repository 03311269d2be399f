#include "Outside.h"

#include "BestTimes.h"
#include "Dialogs.h"
#include "GameState.h"
#include "Mouse.h"
#include "Random.h"
#include "Recorder.h"
#include "Sound.h"
#include "WorldTable.h"
#include "uMain.h"

TPlayerOutside::TPlayerOutside() = default;
TPlayerOutside::~TPlayerOutside() = default;

void TPlayerOutside::GameStarts(TForm1 *form) {
    // A game of the world table plays from its ticket's seed; nothing else about it differs.
    std::uint64_t seed = NewSeed();
    ticket_.clear();
    if (const std::optional<TWorldTicket> ticket = WorldTable().TakeTicket()) {
        seed = ticket->Seed;
        ticket_ = ticket->Id;
        WorldTable().GameStarted(ticket_);
    }
    RandSeed(seed);
    recorder_.reset();
    if (recording_) recorder_ = std::make_unique<TRecorder>(form, seed);
    whole_ = recording_;
}

TPoint TPlayerOutside::Pointer(TForm1 *form) {
    const TPoint p = form->ScreenToClient(Mouse.CursorPos());
    if (recorder_) recorder_->PointerRead(p);
    return p;
}

void TPlayerOutside::GameEnds(TForm1 *, TGameEnd end) {
    const TReplay *replay = nullptr; // this game's, when it was recorded whole
    if (recorder_) {
        last_ = std::make_unique<TReplay>(recorder_->Finish(end));
        recorder_.reset();
        if (whole_) replay = last_.get();
    }
    // On disk before the message shows, so that a game killed while it is open keeps its
    // result and its replay; while another copy holds the lock, as soon as that copy lets go.
    // A game that enters no table (god mode, closed mid-way) was played all the same: its
    // replay is the last game's.
    const bool counts = end == TGameEnd::Lost && !GameState.GodModeUsed;
    if (counts)
        BestTimes.Record(TBestTimes::Now(GameState.Seconds, GameState.BallCount), replay);
    else if (replay)
        BestTimes.KeepLastGame(*replay);
    // The world table's outbox, on disk before the message too; sent in the background.
    if (counts && replay)
        WorldTable().GameLost(GameState.Seconds, GameState.BallCount, ticket_,
                              FormatReplay(*replay));
    ticket_.clear();
}

void TPlayerOutside::Message(const String &text) {
    ShowMessage(text);
}

void TPlayerOutside::PlaySound(const String &effect) {
    Sound.Play(effect);
}

void TPlayerOutside::SetRecording(bool on) {
    recording_ = on;
    if (!on) {
        recorder_.reset();
        whole_ = false;
    } else if (!recorder_ && GameState.BallCount != 0 && GameState.Form1) {
        recorder_ = std::make_unique<TRecorder>(GameState.Form1, 0);
    }
}

TPlayerOutside &PlayerOutside() {
    static TPlayerOutside outside;
    return outside;
}
