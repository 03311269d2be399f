#pragma once

#include <QJsonParseError>
#include <QString>

class QFileDevice;

// Why reading or writing a file failed, in English whatever the player's language: the notes
// on stderr are read by people and scripts alike. Qt's errorString() speaks the player's
// language once the program installs Qt's catalogues, and strerror() the locale's; these
// build the reason from the error's code instead.

// The system's text for an errno value, as in the C locale.
QString SystemReason(int error);
// A call on `file` has just failed; `error` is errno as the call left it, errno having been
// cleared before the call. The system's text when the call set errno, else one for Qt's code.
QString FileReason(const QFileDevice &file, int error);
// What keeps a text from being JSON, in Qt's own English words.
QString JsonReason(QJsonParseError::ParseError error);
