#pragma once

#include "Api.h"
#include "Metrics.h"
#include "http/ClientLimits.h"

#include <chrono>
#include <functional>
#include <string>

// What stands before the API for every request: GET /metrics, the limits per client, the
// counts by route and status, and one line of log for each request (method, route, status,
// time; no address, no id, no query).
class Front {
  public:
    using Log = std::function<void(const std::string &line)>;
    Front(Api &api, ClientLimits &limits, Metrics &metrics, Store &store, Log log);
    // No API behind it: only /metrics and /healthz, every other path 404 (a verifier-only
    // process's --metrics-listen).
    Front(ClientLimits &limits, Metrics &metrics, Store &store, Log log);

    ApiResponse Handle(const ApiRequest &request);
    // A request the HTTP layer refused unread (too large, malformed): logged and counted too.
    void Refused(const std::string &method, const std::string &target, int status);

    // The log's default: the line on stderr, where journald takes it.
    static void LogToStderr(const std::string &line);

  private:
    void Note(const std::string &method, const std::string &route, int status,
              std::chrono::duration<double> took);

    Api *api_; // none: metrics only
    ClientLimits &limits_;
    Metrics &metrics_;
    Store &store_;
    Log log_;
};
