#pragma once

#include <QByteArray>
#include <QString>

// Writes a file of player data whole or not at all: a new file beside it, flushed, then
// renamed over the old one (QSaveFile). A crash at any moment leaves the old file or the new
// one, never a part of either; the new file half written may stay beside it under a name of
// its own. False, with why, when it cannot; the old file is then as it was.
bool SaveWhole(const QString &path, const QByteArray &bytes, QString *why);

// Moves a damaged file aside to a free name beside it, `path.damaged-<date>[-n]`, so that it
// is kept and never overwritten; returns that name, or empty with why when it cannot.
QString KeepAside(const QString &path, QString *why);

// Keeps a damaged file aside (KeepAside) and says so in one line on stderr, with what is wrong
// with it and what the game does instead (`instead`: "the settings start afresh"). When it
// cannot, says nothing and adds why to `problem`, for the caller's own line; returns false.
bool KeepDamagedAside(const QString &path, QString *problem, const QString &instead);
