#pragma once

class QWidget;

// Sound on and off, as the player chooses: the key m in the menu and in the playground, and
// the menu's speaker symbol, switch it, and the choice is kept in the settings file. The
// switch knows no window of its own: each window that takes the key asks for it.

// At program start: the player's setting (or --mute, for this run only), and the game's
// effects on the default sound device, which opens in the background once the menu is shown.
void StartSound(bool muteThisRun);

// The key m (or M, with caps lock) in this window switches sound, once sound has started.
void SwitchSoundByKey(QWidget *window);

// The sound device opens a second after this window (the menu) is first painted since sound
// started, or earlier when the program asks for sound sooner.
void PrepareSoundWhenPainted(QWidget *window);

// Switches sound off or on, and remembers it.
void SwitchSound();
