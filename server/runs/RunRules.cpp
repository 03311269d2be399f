/*
 * Decides what becomes of a run once its verdict is in, and whether a ticket may carry a run.
 * DecideRun is a ladder of checks in which the first that fails sets state and reason; ClockAgrees
 * is its last step. TicketRefusal stands apart and looks at the ticket alone. No function here
 * reads a clock or stores anything: the caller passes in times in milliseconds and acts on the
 * answer.
 */
#include "RunRules.h"

// The order carries meaning. The replay is first held against its claims, and only then come
// ticket, start and clock, so "offline", "no-start" and "clock" are given only to runs whose
// replay matched the result sent. Only a verifier failure can ask for a retry.
RunDecision DecideRun(const RunFacts &facts, const Verdict &verdict, int attempts) {
    const auto refuse = [](std::string reason) {
        return RunDecision{run_state::refused, std::move(reason), false};
    };
    switch (verdict.kind) {
    case Verdict::CouldNotVerify:
        // With verificationAttempts at 3, an attempts value of 1 or 2 queues the run again and 3
        // ends it as unverifiable.
        if (attempts < verificationAttempts)
            return {run_state::queued, "the verifier failed: " + verdict.reason, true};
        return {run_state::unverifiable, "the replay could not be verified: " + verdict.reason,
                false};
    case Verdict::Unusable:
        return refuse("the replay cannot be read: " + verdict.reason);
    case Verdict::Differs:
    case Verdict::Verified:
        break;
    }
    // A replay that is not the game it claims to be says nothing true of itself.
    if (verdict.kind == Verdict::Differs)
        return refuse("re-simulating the replay gives another game: " + verdict.reason);
    // Without a ticket there is no seed to compare; such a run goes on through the other checks
    // and ends as "offline" at best.
    if (facts.hasTicket && verdict.seed != facts.ticketSeed)
        return refuse("the replay was played from another seed than its ticket's");
    if (verdict.rules != boardRules)
        return refuse("the replay was played by other rules (\"" + verdict.rules + "\")");
    if (verdict.godModeEver) return refuse("god mode was on during the game");
    if (!verdict.lost) return refuse("the game was closed, not lost");
    if (verdict.seconds != facts.seconds || verdict.objects != facts.objects)
        return refuse("the replay's result is " + std::to_string(verdict.seconds) +
                      " seconds and " + std::to_string(verdict.objects) +
                      " objects, not the result sent");
    if (!facts.hasTicket) return {run_state::offline, "played without a ticket", false};
    // Must come before the clock check, which reads the optional startedMs without testing it.
    if (!facts.startedMs)
        return {run_state::noStart, "the game's start never reached the server", false};
    // When the verdict has no positive length in milliseconds, whole seconds stand in: 61 seconds
    // become 61000.
    const std::int64_t gameMs =
        verdict.gameMs > 0 ? verdict.gameMs : std::int64_t{verdict.seconds} * 1000;
    if (!ClockAgrees(*facts.startedMs, facts.endedMs, gameMs))
        return {run_state::clock,
                "the time between the game's start and end on the server does not fit its length",
                false};
    return {run_state::board, "", false};
}

bool ClockAgrees(std::int64_t startedMs, std::int64_t endedMs, std::int64_t gameMs) {
    // Both sides of the upper bound are multiplied by 100 to stay in integers. A game of 100000 ms
    // fits when 99000 to 195000 ms elapsed: 135000 for the slower pace plus 60000.
    const std::int64_t elapsed = endedMs - startedMs;
    // A second early for the two clocks' ticks; late by a third and a minute for a slow
    // machine and a slow network.
    return elapsed >= gameMs - 1000 && elapsed * 100 <= gameMs * 135 + 60000 * 100;
}

// Existence is tested first, since the other fields of a ticket that does not exist hold only
// defaults. When several reasons apply, the first is the one reported.
std::optional<std::string> TicketRefusal(const TicketFacts &ticket, const std::string &player,
                                         std::int64_t nowMs) {
    if (!ticket.exists) return "the server never issued this ticket";
    if (ticket.player != player) return "the ticket was issued to another player";
    if (ticket.used) return "the ticket was used already";
    // The limit itself still passes: an age of exactly 86400000 ms is accepted, one millisecond
    // more is refused.
    if (nowMs - ticket.issuedMs > ticketLifetimeMs) return "the ticket is older than 24 hours";
    return std::nullopt;
}
