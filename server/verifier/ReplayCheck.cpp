#include "ReplayCheck.h"

#include "Replay.h"
#include "Resimulation.h"
#include "uMain.h"

#include <QCoreApplication>

namespace {
struct EventScan {
    bool outsideTheSchedule = false;
    bool godModeKey = false;
};

// A live game never runs a tick outside its timers' schedule; only the game's tests do. A
// 'g' typed in the game switches god mode on, or off again after it was on: either way it
// was on at some moment.
EventScan scanEvents(const TReplay &replay) {
    EventScan scan;
    TReplayEvents events(replay);
    TReplayEvent e;
    while (events.Next(e)) {
        if (e.kind == TReplayEvent::ClockTick || e.kind == TReplayEvent::BallTick)
            scan.outsideTheSchedule = true;
        if (e.kind == TReplayEvent::Key && e.A == 'g') scan.godModeKey = true;
    }
    return scan;
}

void takeClaims(const TReplay &replay, Verdict &v) {
    v.parsed = true;
    v.seed = replay.Seed;
    v.rules = replay.Rules.toStdString();
    v.gameVersion = replay.GameVersion.toStdString();
    v.lost = replay.Result.End == TGameEnd::Lost;
    v.seconds = replay.Result.Seconds;
    v.objects = replay.Result.Objects;
    v.ticks = replay.Result.Ticks;
}
} // namespace

Verdict CheckReplay(const QByteArray &bytes) {
    Verdict v;
    const TReplayFile file = ParseReplay(bytes);
    if (file.kind == TReplayFile::OtherRules) takeClaims(file.replay, v);
    if (file.kind != TReplayFile::Usable) {
        v.kind = Verdict::Unusable;
        v.reason = "the replay cannot be used: " + file.problem.toStdString();
        return v;
    }
    const TReplay &replay = file.replay;
    takeClaims(replay, v);
    const EventScan scan = scanEvents(replay);
    v.godModeEver = replay.Start.GodMode || scan.godModeKey;
    if (scan.outsideTheSchedule) {
        v.kind = Verdict::Differs;
        v.reason = "the replay runs ticks outside the timers' schedule, as no game played by a "
                   "player does";
        return v;
    }
    {
        TResimulation game(replay);
        game.RunToEnd();
        v.gameMs = game.Now();
        v.godModeEver = v.godModeEver || game.GodModeUsed();
        if (game.Matches()) {
            v.kind = Verdict::Verified;
        } else {
            v.kind = Verdict::Differs;
            v.divergedAt = game.DivergedAt();
            v.reason = QString("differs at second %1: %2")
                           .arg(game.DivergedAt())
                           .arg(game.Divergence())
                           .toStdString();
        }
    }
    // What the game let go waits for deletion, as it would for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return v;
}
