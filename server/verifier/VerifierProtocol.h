#pragma once

// How the server talks to a morvane-verifier worker: over the worker's standard input and
// output, one job after another, each a frame each way.
//
//   frame     4 bytes: the length n of what follows, little-endian, unsigned; then n bytes
//   request   a frame holding a replay file's bytes, exactly as submitted (n may be 0)
//   answer    a frame holding UTF-8 lines "key=value\n", in any order, each key once:
//     verdict        verified | differs | unusable
//     reason         one line for people; empty when verified
//     diverged_at    differs: the first clock second not the replay's (0 when not known)
//     parsed         1 when the replay could be parsed, and the facts below are its claims
//     seed           decimal
//     rules          e.g. morvane-1
//     game_version   the game that recorded it
//     god_mode_ever  1 when god mode was on at the start or switched on at any moment
//     end            lost | closed
//     seconds, objects, ticks
//     game_ms        the game's length in game-time milliseconds, as re-simulated
//
// Before the first job the worker sends one frame "ready=1\n", once its sandbox is on.
// A request longer than kLargestRequest is refused unread: the worker answers "unusable" and
// exits, as the stream can no longer be trusted. A worker that meets end of input exits with
// 0. Anything else the worker sends, or an answer longer than kLargestAnswer, is
// nonsense: the server kills that worker.

#include "VerifierProcess.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::uint32_t kLargestRequest = 64 * 1024 * 1024;
inline constexpr std::uint32_t kLargestAnswer = 64 * 1024;

// The four length bytes of a frame of `size` bytes.
std::string FrameHeader(std::uint32_t size);
std::uint32_t FrameLength(const unsigned char header[4]);

// The answer text of a verdict (CouldNotVerify has none: only the server gives it).
std::string FormatAnswer(const Verdict &verdict);
// Reads an answer; false (with `problem` said) when it is not one a worker sends.
bool ParseAnswer(const std::string &text, Verdict &verdict, std::string &problem);

// Reads or writes exactly n bytes on a blocking descriptor, going on after signals; false at
// end of input or an error.
bool ReadFully(int fd, void *data, std::size_t n);
bool WriteFully(int fd, const void *data, std::size_t n);
