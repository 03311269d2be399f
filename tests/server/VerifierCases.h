#pragma once

// Replays of real games made into others, the ways a submitted replay can differ from the
// game it claims: for the verifier's suites.

#include "Replay.h"

#include <QByteArray>
#include <functional>

// The replay in a file's bytes; fails the program when they are not a usable replay.
TReplay ReplayIn(const QByteArray &bytes);

// The same game with its events and pointer readings passed through `edit` (which may
// change them, drop them or add others), the result, hashes, seed and names kept.
TReplay Rebuilt(const TReplay &replay,
                const std::function<void(QList<TReplayEvent> &, QList<TPointerChange> &)> &edit);

// The file with the byte of its result's seconds counted one up, and its checksum made
// right: what an edit of the number in place gives.
QByteArray SecondsEditedInPlace(const QByteArray &file);
