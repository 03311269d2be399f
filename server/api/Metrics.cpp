/*
 * Keeps running totals in memory and writes them out as Prometheus text. Request and Decided add
 * to the maps and the histogram, Render reads them, and each holds mutex_ throughout, so a render
 * never shows a count without its matching seconds. RouteOf and ReasonName turn free text into a
 * fixed set of names, which keeps ids and details out of the labels.
 */
#include "Metrics.h"

#include "RequestTarget.h"

#include <cstdio>
#include <vector>

namespace {

// Six significant digits without trailing zeros: 30.0 becomes 30, and 1234567 becomes 1.23457e+06.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

// Drops the query, tries the fixed paths, then the patterns by number of segments:
// /v1/runs/ab12?x=1 becomes /v1/runs/ab12, splits into v1, runs and ab12, and gives
// /v1/runs/{run}. The id itself is not checked.
std::string RouteOf(const std::string &target) {
    const std::string path = target.substr(0, target.find('?'));
    for (const char *fixed :
         {"/", "/healthz", "/metrics", "/v1/players", "/v1/players/me", "/v1/players/me/runs",
          "/v1/tickets", "/v1/runs", "/v1/boards/all", "/v1/boards/week", "/v1/boards/day"})
        if (path == fixed) return path;
    const auto segments = PathSegments(path);
    if (segments.size() >= 3 && segments[0] == "v1") {
        if (segments.size() == 3 && segments[1] == "runs") return "/v1/runs/{run}";
        if (segments.size() == 3 && segments[1] == "replays") return "/v1/replays/{run}";
        if (segments.size() == 4 && segments[1] == "runs" && segments[3] == "replay")
            return "/v1/runs/{run}/replay";
        if (segments.size() == 4 && segments[1] == "tickets" && segments[3] == "start")
            return "/v1/tickets/{ticket}/start";
    }
    return "other";
}

std::string ReasonName(const std::string &reason) {
    static const std::pair<const char *, const char *> known[] = {
        {"the replay cannot be read", "unreadable"},
        {"re-simulating the replay gives another game", "differs"},
        {"the replay was played from another seed", "seed"},
        {"the replay was played by other rules", "rules"},
        {"god mode was on", "god-mode"},
        {"the game was closed", "closed"},
        {"the replay's result is", "result"},
        {"the time between the game's start and end", "clock"},
        {"the replay could not be verified", "unverifiable"},
        {"the verifier failed", "verifier-failed"},
        {"removed by the moderators", "removed"},
    };
    // rfind from position 0 can match only at the start, so a reason may go on with details after
    // the known words. No prefix here begins another one, so their order does not matter.
    for (const auto &[prefix, name] : known)
        if (reason.rfind(prefix, 0) == 0) return name;
    return reason.empty() ? "" : "other";
}

void Metrics::Request(const std::string &route, int status, std::chrono::duration<double> took) {
    std::lock_guard lock(mutex_);
    // Both maps get the same key, created at zero on first use, so Render lists each route and
    // status in both series.
    ++requests_[{route, status}];
    requestSeconds_[{route, status}] += took.count();
}

void Metrics::Decided(const RunDecision &decision, std::chrono::duration<double> took) {
    std::lock_guard lock(mutex_);
    ++decided_[{decision.state, ReasonName(decision.reason)}];
    // The buckets are cumulative, as Prometheus expects: 0.3 s raises 0.5, 1, 2.5, 5, 10 and 30,
    // while 45 s raises none and shows only in the count and the sum.
    for (std::size_t i = 0; i < buckets.size(); ++i)
        if (took.count() <= buckets[i]) ++verifications_[i];
    ++verificationCount_;
    verificationSeconds_ += took.count();
}

std::string Metrics::Render(int queued) const {
    std::lock_guard lock(mutex_);
    std::string out;
    out += "# HELP morvane_http_requests_total Requests answered, by route and status.\n"
           "# TYPE morvane_http_requests_total counter\n";
    // Routes go into the label unescaped, so those given to Request must hold no quote, backslash
    // or line break; the results of RouteOf hold none.
    for (const auto &[key, count] : requests_)
        out += "morvane_http_requests_total{route=\"" + key.first + "\",status=\"" +
               std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
    out += "# HELP morvane_http_request_seconds_total Time spent answering, by route and status.\n"
           "# TYPE morvane_http_request_seconds_total counter\n";
    for (const auto &[key, seconds] : requestSeconds_)
        out += "morvane_http_request_seconds_total{route=\"" + key.first + "\",status=\"" +
               std::to_string(key.second) + "\"} " + Number(seconds) + "\n";
    out += "# HELP morvane_queue_runs Runs waiting for a verifier, in the whole database.\n"
           "# TYPE morvane_queue_runs gauge\n"
           "morvane_queue_runs " +
           std::to_string(queued) + "\n";
    out += "# HELP morvane_verification_seconds How long this server's verifications took.\n"
           "# TYPE morvane_verification_seconds histogram\n";
    for (std::size_t i = 0; i < buckets.size(); ++i)
        out += "morvane_verification_seconds_bucket{le=\"" + Number(buckets[i]) + "\"} " +
               std::to_string(verifications_[i]) + "\n";
    // The +Inf bucket has to equal the total count, so both are written from the same variable.
    out += "morvane_verification_seconds_bucket{le=\"+Inf\"} " +
           std::to_string(verificationCount_) + "\n";
    out += "morvane_verification_seconds_sum " + Number(verificationSeconds_) + "\n";
    out += "morvane_verification_seconds_count " + std::to_string(verificationCount_) + "\n";
    out += "# HELP morvane_runs_decided_total Runs decided by this server's verifiers, by state "
           "and, when refused, reason.\n"
           "# TYPE morvane_runs_decided_total counter\n";
    for (const auto &[key, count] : decided_)
        out += "morvane_runs_decided_total{state=\"" + key.first + "\",reason=\"" + key.second +
               "\"} " + std::to_string(count) + "\n";
    return out;
}
