#include "SoundSwitch.h"

#include "Effects.h"
#include "OpenAlSound.h"
#include "Settings.h"
#include "uMain.h"
#include "uMenue.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
// Watches the keys typed in the menu and in a playground (m, or M with caps lock). The key still
// reaches the window after: to the game's rules m is a key like any other (a playground repaints),
// and a replay of the keys never touches the player's sound.
class SoundKey : public QObject {
  public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat() && (key->text() == "m" || key->text() == "M") &&
            (qobject_cast<TForm2 *>(watched) || qobject_cast<TForm1 *>(watched)))
            SwitchSound();
        return false;
    }
};
} // namespace

void StartSound(bool muteThisRun) {
    static SoundKey soundKey;
    Sound.SetMuted(muteThisRun || Settings.Muted());
    Sound.SetOutput(std::make_unique<TOpenAlSound>(GameEffects()));
    qApp->installEventFilter(&soundKey);
}

void SwitchSound() {
    Sound.SetMuted(!Sound.Muted());
    Settings.SetMuted(Sound.Muted());
}
