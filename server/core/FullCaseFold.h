#pragma once

#include <QString>

// Unicode's full case folding (CaseFolding.txt, status C and F, not the Turkic T): "Straße"
// folds to "strasse", "İ" to "i̇". QString::toCaseFolded() folds one character to one only.
QString FullCaseFolded(const QString &text);
