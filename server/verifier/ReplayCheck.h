#pragma once

// The verifier's judgement of one replay, by the game's own rules: it is parsed as the game
// reads replays, then played again from its seed and inputs (TResimulation) and compared
// at every clock second and at its end. Needs a QApplication (the playground is a widget,
// never shown).

#include "VerifierProcess.h"

#include <QByteArray>

Verdict CheckReplay(const QByteArray &bytes);
