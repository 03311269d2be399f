#pragma once

#include "runs/RunRules.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// A request's route as its path's pattern ("/v1/runs/{run}"), so that what is counted and
// logged has a bounded number of names and no ids; "other" for any path the API has not.
std::string RouteOf(const std::string &target);

// A refusal's reason as a short name for /metrics ("god-mode"); "other" for one not known.
std::string ReasonName(const std::string &reason);

// What GET /metrics tells, in Prometheus's text format: requests by route and status, the
// queue, how long verifications take, and the runs decided here by state and reason. Counted
// since the start, in memory; thread-safe.
class Metrics {
  public:
    void Request(const std::string &route, int status, std::chrono::duration<double> took);
    void Decided(const RunDecision &decision, std::chrono::duration<double> took);
    std::string Render(int queued) const;

    // The verification time's buckets, in seconds.
    static constexpr std::array<double, 9> buckets{0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30};

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::map<std::pair<std::string, int>, double> requestSeconds_;
    std::map<std::pair<std::string, std::string>, std::uint64_t> decided_;
    std::array<std::uint64_t, buckets.size()> verifications_{};
    std::uint64_t verificationCount_ = 0;
    double verificationSeconds_ = 0;
};
