#pragma once

#include <QString>

// Players' names: 2 to 24 characters once trimmed; letters of any script (with their marks),
// digits, spaces and . - _ ' &. Two names that differ only in case or in Unicode
// compatibility forms ("Ｚoë" and "zoë") are the same name.
struct NameCheck {
    bool ok = false;
    QString name;   // as shown: trimmed, in Unicode's composed form
    QString key;    // what must be unique: compatibility form, case-folded
    QString reason; // for the player when refused
};

NameCheck CheckName(const QString &input);
