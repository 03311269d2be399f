#include "SoundSwitch.h"

#include "Effects.h"
#include "OpenAlSound.h"
#include "Settings.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Before StartSound the windows' keys and paints are theirs alone.
bool soundStarted = false;

// The key m switches sound in the windows that asked. The key still reaches the window after:
// to the game's rules m is a key like any other (a playground repaints), and a replay of the
// keys never touches the player's sound.
class SoundKeys : public QObject {
  public:
    bool eventFilter(QObject *, QEvent *event) override {
        if (!soundStarted || event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat() && (key->text() == "m" || key->text() == "M")) SwitchSound();
        return false;
    }
};

// A second after the menu has been painted, the sound device opens: not earlier, so that
// opening it takes nothing from the start of the program.
class FirstPaint : public QObject {
  public:
    bool painted = false; // since StartSound

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!soundStarted || event->type() != QEvent::Paint || std::exchange(painted, true))
            return false;
        QTimer::singleShot(std::chrono::seconds(1), watched, [] { Sound.Prepare(); });
        return false;
    }
};

SoundKeys soundKeys;
FirstPaint firstPaint;
} // namespace

void StartSound(bool muteThisRun) {
    Sound.SetMuted(muteThisRun || Settings.Muted());
    Sound.SetOutput(std::make_unique<TOpenAlSound>(GameEffects()));
    soundStarted = true;
    firstPaint.painted = false;
}

// A filter installed again on the same window is called once all the same.
void SwitchSoundByKey(QWidget *window) {
    window->installEventFilter(&soundKeys);
}

void PrepareSoundWhenPainted(QWidget *window) {
    window->installEventFilter(&firstPaint);
}

void SwitchSound() {
    Sound.SetMuted(!Sound.Muted());
    Settings.SetMuted(Sound.Muted());
}
