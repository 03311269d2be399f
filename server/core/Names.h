#pragma once

#include <QString>

// Players' names: 2 to 24 characters once trimmed; letters of any script (with their marks),
// letter numbers (Ⅻ), digits, spaces and . - _ ' &. Two names that differ only in case or in
// Unicode compatibility forms ("Ｚoë" and "zoë", "Straße" and "STRASSE") are the same name.
struct NameCheck {
    bool ok = false;
    QString name;   // as shown: trimmed, in Unicode's composed form
    QString key;    // what must be unique: NameKey(name)
    QString reason; // for the player when refused
};

NameCheck CheckName(const QString &input);

// The compatibility form, fully case-folded, in the compatibility form again (as Unicode's
// NFKC_Casefold, which also drops characters a name cannot hold).
QString NameKey(const QString &name);
