#pragma once

#include "Canvas.h"
#include "Replay.h"

#include <QList>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <memory>

class TResimulation;

// A replay played for watching: the picture of the game at any moment of its time, as the
// player saw it then. Playing on draws as the game did; a seek re-simulates to the target
// without drawing and draws only from just before the last wipe of the picture, so that the
// moment shows exactly.
//
// What shows is all that was drawn since the picture was last wiped (at the start, as a ball
// joins, at every key, at the loss). A probe that draws nothing runs ahead on demand and
// notes how many wipes there were at every whole second; a seek then starts drawing at the
// last whole second before the last wipe, or from the start.
class TReplayPlayback {
  public:
    // `ratio`: the device pixel ratio of the window that shows the picture.
    TReplayPlayback(const TReplay &replay, qreal ratio);
    ~TReplayPlayback();
    TReplayPlayback(const TReplayPlayback &) = delete;
    TReplayPlayback &operator=(const TReplayPlayback &) = delete;

    // Plays on, drawing, up to `ms` of the game's time (no further than its end).
    void PlayTo(std::int64_t ms);
    // Shows the moment `ms` of the game's time (no later than its end), from wherever it was.
    void Seek(std::int64_t ms);

    // Where it stands, in milliseconds of the game's time: the end once it has ended.
    std::int64_t Position() const { return position_; }
    bool Ended() const;
    // The game's clock and balls at that moment, as its caption showed them.
    int Seconds() const;
    int Objects() const;
    // Once ended: the loss message as the game showed it, or what else ended it.
    const QString &EndText() const { return endText_; }
    // The seconds of the whole game, as recorded.
    int RecordedSeconds() const { return replay_.Result.Seconds; }

    // The picture at this moment, and the part of it that changed since the last call.
    const TCanvas &Picture() const;
    QRegion TakeChanged();

  private:
    void restart();
    void run(std::int64_t ms);
    void startDrawing();
    void keepEnd();
    std::int64_t drawingStart(std::int64_t target);

    const TReplay replay_;
    const qreal ratio_;
    std::unique_ptr<TResimulation> game_;  // the one that draws
    std::unique_ptr<TResimulation> probe_; // draws nothing, counts the wipes
    QList<long> wipesAt_;                  // wipes by the end of each whole second
    std::int64_t position_ = 0;
    TCanvas end_; // the last picture, once the game has ended
    bool ended_ = false;
    bool endKept_ = false;
    bool allChanged_ = true;
    QString endText_;
};
