#pragma once

// Sound on and off, as the player chooses: the key m in the menu and in the playground, and
// the menu's speaker symbol, switch it, and the choice is kept in the settings file.

// At program start: the player's setting (or --mute, for this run only), and the game's
// effects on the default sound device, which opens in the background once the menu is shown.
void StartSound(bool muteThisRun);

// Switches sound off or on, and remembers it.
void SwitchSound();
