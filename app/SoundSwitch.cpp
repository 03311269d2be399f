#include "SoundSwitch.h"

#include "Effects.h"
#include "OpenAlSound.h"
#include "Settings.h"
#include "uMain.h"
#include "uMenue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {
// Watches the menu and the playgrounds. The key m (or M, with caps lock) switches sound; the key
// still reaches the window after: to the game's rules m is a key like any other (a playground
// repaints), and a replay of the keys never touches the player's sound. A second after the menu
// has been painted, the sound device opens (or at once, should a playground open sooner): not
// earlier, so that opening it takes nothing from the start of the program.
class SoundWatch : public QObject {
  public:
    bool menuShown = false;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !menuShown && qobject_cast<TForm2 *>(watched)) {
            menuShown = true;
            QTimer::singleShot(std::chrono::seconds(1), watched, [] { Sound.Prepare(); });
        }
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
    static SoundWatch watch;
    Sound.SetMuted(muteThisRun || Settings.Muted());
    Sound.SetOutput(std::make_unique<TOpenAlSound>(GameEffects()));
    watch.menuShown = false;
    qApp->installEventFilter(&watch);
}

void SwitchSound() {
    Sound.SetMuted(!Sound.Muted());
    Settings.SetMuted(Sound.Muted());
}
