/*
 * Prints a fault's line once per kind and drops later ones, whatever their text.
 */
#include "StoreNotes.h"

#include <QtGlobal>

void TStoreNotes::Tell(const QString &kind, const QString &line) {
    if (told_.contains(kind)) return;
    told_.insert(kind);
    qWarning("%s", qPrintable(line));
}
