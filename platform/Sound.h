#pragma once

#include "Types.h"

#include <QList>
#include <QObject>
#include <memory>

// One effect the program can play: its name, by which the game asks for it, and the WAV
// file that holds it (a path, or a resource compiled into the program).
struct TSoundEffect {
    String Name;
    String File;
};

// Where the effects asked for go: a sound device, a test's record, or nowhere.
class TSoundOutput {
  public:
    virtual ~TSoundOutput() = default;
    // Plays an effect now; returns at once, whatever the device does.
    virtual void Play(const String &effect) = 0;
    // Stops whatever plays.
    virtual void Stop() {}
    // Gets ready to play, when that takes time (opening a device), ahead of the first effect.
    virtual void Prepare() {}
};

// The program's sound. The game asks for an effect by name the moment its rule fires, and
// goes on at once: the output plays it, or drops it. Sound is an output only; nothing here
// tells the game anything. While it is muted, nothing is played.
class TSound : public QObject {
    Q_OBJECT

  public:
    void Play(const String &effect);
    // Effects are coming soon: the output gets ready (opens its device again if it has been
    // closed while nothing played), unless sound is muted.
    void Prepare();

    bool Muted() const { return muted_; }
    // Muting stops what plays; unmuting gets the output ready.
    void SetMuted(bool muted);

    TSoundOutput *Output() const { return output_.get(); }
    // Effects go to `output` from now on (none: nowhere); returns the output before, which
    // goes unless the caller keeps it. The output gets ready when asked (Prepare) or at the
    // first effect.
    std::unique_ptr<TSoundOutput> SetOutput(std::unique_ptr<TSoundOutput> output);

  signals:
    void MutedChanged(bool muted);

  private:
    bool muted_ = false;
    std::unique_ptr<TSoundOutput> output_;
};

extern TSound Sound;

// While it lives, the effects go to another output (a re-simulation's null output, a test's
// record), then back to the one before.
class TSoundRedirect {
  public:
    explicit TSoundRedirect(std::unique_ptr<TSoundOutput> output)
        : previous_(Sound.SetOutput(std::move(output))) {}
    ~TSoundRedirect() { Sound.SetOutput(std::move(previous_)); }
    TSoundRedirect(const TSoundRedirect &) = delete;
    TSoundRedirect &operator=(const TSoundRedirect &) = delete;

  private:
    std::unique_ptr<TSoundOutput> previous_;
};
