#pragma once

#include <QString>

// The pause of the interface when a game is lost: the result is written inside the ball's
// tick that ends the game, before the loss message shows, so nothing else runs meanwhile.
// Prepares what lies beside the best-times file, starts the program's menu and a game in a
// real playground, moves the pointer out of it and prints, as one line:
//   loss_pause case=C start_ms= leave_to_box_ms= longest_unanswered_ms= written_at_box=
//   written_after_ms= outbox_at_box=
// start_ms: from before the table is first read to the menu made; leave_to_box_ms: from the
// pointer leaving to the loss message shown by the window system; longest_unanswered_ms: the
// longest time in between (and 300 ms after) that an event posted every millisecond from
// another thread waited to be handled; written_after_ms: from the leaving until the result
// was in the file (within 4 s); outbox_at_box: the world table's runs waiting in the outbox
// when the message showed.
// Cases: no-lock, empty-lock (an empty lock file 5 s old, as a copy that ended between
// making and filling it leaves), dead-lock (the lock of a process killed while holding it),
// live-lock (held by another process that took it just before and lets go 2 s later),
// damaged-empty-lock (a damaged file beside an empty lock file 5 s old); world-away and
// world-silent (taking part in the world table, its server refusing connections or never
// answering them: the lost game also goes into the outbox).
int MeasureLossPause(const QString &which, const QString &program);

// The other process of the live-lock and dead-lock cases: holds the best-times lock for the
// given time, saying "held" once it has it.
int HoldBestTimesLock(int milliseconds);
