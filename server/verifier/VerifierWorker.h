#pragma once

// morvane-verifier's work: verifies replays for the world table's server, one after
// another, over its standard input and output (VerifierProtocol.h), inside its own sandbox
// (VerifierSandbox.h).
//
//   morvane-verifier [--address-space-mb N] [--cpu-seconds N]
//
// Once started, it warms up on a real game kept inside the program (so that Qt and the game
// have loaded and opened all they need), then applies the sandbox and says so with a first
// frame, "ready=1\n". A worker that cannot apply its sandbox says why on stderr and ends
// with 2; a worker never runs a job without it.

#include <QByteArray>
#include <functional>

// Sees each request first, once the sandbox is on; returns true when it has dealt with it
// (the sandbox's tests make workers misbehave through one).
using RequestHook = std::function<bool(const QByteArray &request)>;

// Never returns: the process ends with it.
[[noreturn]] void RunVerifierWorker(int argc, char **argv, const RequestHook &hook = {});
