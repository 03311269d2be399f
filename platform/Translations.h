#pragma once

#include <QString>

// The program's texts in the player's language: the first language of the environment
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as Qt reads them) that the program has a catalogue
// for, FOLDER/CATALOGUE_<language>.qm, and Qt's own texts (standard buttons, command-line
// errors) in that language where Qt has them. English comes first among the player's
// languages, or C: the texts stay as written. Needs the application object; returns the
// language chosen, empty for the texts as written.
QString InstallTranslations(const QString &folder, const QString &catalogue);
