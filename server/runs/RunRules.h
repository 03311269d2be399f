#pragma once

#include "VerifierProcess.h"

#include <cstdint>
#include <optional>
#include <string>

// A run's states, as stored and as the API names them.
namespace run_state {
inline constexpr const char *awaitingReplay = "awaiting-replay";
inline constexpr const char *queued = "queued";
inline constexpr const char *board = "board";      // verified, on the boards
inline constexpr const char *offline = "offline";  // verified, played without a ticket
inline constexpr const char *clock = "clock";      // verified, but the server's clock disagrees
inline constexpr const char *noStart = "no-start"; // verified, its start never reached us
inline constexpr const char *refused = "refused";  // see its reason
inline constexpr const char *unverifiable = "unverifiable"; // the verifiers kept failing
} // namespace run_state

inline constexpr const char *boardRules = "morvane-1";
inline constexpr std::int64_t ticketLifetimeMs = 24LL * 3600 * 1000;
// How often a run whose verification failed for the verifier's own reasons is tried.
inline constexpr int verificationAttempts = 3;

// What the server knows of a run when its verdict comes.
struct RunFacts {
    bool hasTicket = false;
    std::uint64_t ticketSeed = 0;
    std::optional<std::int64_t> startedMs; // when the ticket's start reached the server
    std::int64_t endedMs = 0;              // when the run's end reached the server
    int seconds = 0, objects = 0;          // claimed
};

struct RunDecision {
    std::string state;
    std::string reason;
    bool retry = false; // the verifier could not tell: try again later
};

RunDecision DecideRun(const RunFacts &facts, const Verdict &verdict, int attempts);

// Whether the server's clock agrees with a game of `gameMs` started and ended as seen.
bool ClockAgrees(std::int64_t startedMs, std::int64_t endedMs, std::int64_t gameMs);

// Why a ticket cannot carry a run, or nothing when it can.
struct TicketFacts {
    bool exists = false;
    std::string player;
    bool used = false;
    std::int64_t issuedMs = 0;
};
std::optional<std::string> TicketRefusal(const TicketFacts &ticket, const std::string &player,
                                         std::int64_t nowMs);
