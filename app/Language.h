#pragma once

#include "Translations.h"

// The game's texts in the player's language, from the catalogues built into the program.
inline QString UsePlayersLanguage() {
    return InstallTranslations(":/i18n", "morvane");
}
