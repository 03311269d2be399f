#pragma once

#include "Form.h"
#include "Label.h"
#include "Replay.h"
#include "Timer.h"

#include <cstdint>
#include <memory>

namespace Ui {
class TReplayViewer;
}
class TReplayPlayback;

// Watches a recorded game: the playground as the player saw it, played in real time from the
// game's own clock, with a strip below it for where the replay stands and how fast it plays.
// Space pauses and plays on, Left and Right seek five seconds back and forward, + and -
// double and halve the speed (x0.25 to x16), Home starts over, Escape closes. A game that has
// ended stays on its last picture, with its message in the strip, until Home, Left or Escape.
// Watching records nothing, keeps no best time and is silent.
class TReplayViewer : public TForm {
    Q_OBJECT

  public:
    TReplayViewer(QWidget *Owner, const TReplay &replay);
    ~TReplayViewer() override;

    // The clock of the playing: a tick moves the replay on by the tick's time at its speed.
    TTimer *const PlayTimer;

    static constexpr int kTickMilliseconds = 10;
    static constexpr int kSeekMilliseconds = 5000;
    // Speeds in quarters: x0.25 to x16.
    static constexpr int kSlowest = 1, kNormal = 4, kFastest = 64;

    std::int64_t Position() const;
    int Speed() const { return quarters_; } // in quarters of real time
    bool Paused() const { return paused_; }
    bool Ended() const;
    // The picture's height: the strip lies below it.
    int PictureHeight() const;
    TLabel *MessageLabel() const;
    TLabel *StatusLabel() const;

  public slots:
    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, TKey Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar Key);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void PlayTimerTimer(TObject *Sender);

  private:
    void seek(std::int64_t ms);
    void showMoment();

    const TReplay replay_;
    const std::unique_ptr<Ui::TReplayViewer> ui;
    std::unique_ptr<TReplayPlayback> playback_;
    std::int64_t clockMicroseconds_ = 0; // where the playing has got to
    int quarters_ = kNormal;
    bool paused_ = false;
};

// Reads a replay file for watching: the viewer, not shown yet; or nullptr, once a message has
// said why the file cannot be watched.
TReplayViewer *OpenReplayViewer(QWidget *owner, const QString &path);
// Reads a replay file and shows it modally until the viewer closes, or says why it cannot.
void WatchReplay(QWidget *owner, const QString &path);
// The same for a replay downloaded (the world table's), named for the message by `name`.
void WatchReplayBytes(QWidget *owner, const QByteArray &bytes, const QString &name);
