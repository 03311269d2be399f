/*
 * Answers each request in a fixed order: /metrics first, then the refusals of limits_, then the
 * API or, when api_ is null, /healthz and 404. Handle times this and gives method, route pattern,
 * status and time to Note, which counts first and logs second. Refused feeds the same Note with
 * requests that did not go through Handle.
 */
#include "Front.h"

#include <chrono>
#include <cstdio>

Front::Front(Api &api, ClientLimits &limits, Metrics &metrics, Store &store, Log log)
    : api_(&api), limits_(limits), metrics_(metrics), store_(store), log_(std::move(log)) {}

Front::Front(ClientLimits &limits, Metrics &metrics, Store &store, Log log)
    : api_(nullptr), limits_(limits), metrics_(metrics), store_(store), log_(std::move(log)) {}

void Front::LogToStderr(const std::string &line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

ApiResponse Front::Handle(const ApiRequest &request) {
    const auto started = std::chrono::steady_clock::now();
    const std::string route = RouteOf(request.target);
    ApiResponse response;
    if (route == "/metrics") {
        if (request.method != "GET" && request.method != "HEAD") {
            response = ErrorResponse(405, "method-not-allowed", "this path takes another method");
        } else {
            try {
                response.contentType = "text/plain; version=0.0.4; charset=utf-8";
                response.body = metrics_.Render(store_.QueuedCount());
            } catch (const std::exception &) {
                // The whole response is replaced, including the content type set above.
                response = ErrorResponse(503, "unavailable", "the database cannot be read now");
            }
        }
    } else if (auto refusal = limits_.Check(request)) {
        response = *refusal;
    } else if (api_) {
        response = api_->Handle(request);
        // Only answers from the API are reported to limits_; its own refusals, /metrics and the
        // answers below are not.
        limits_.Answered(request, response);
    } else if (route == "/healthz") {
        response = Api::Health(request.method);
    } else {
        response = ErrorResponse(404, "not-found", "this listener serves /metrics and /healthz");
    }
    Note(request.method, route, response.status, std::chrono::steady_clock::now() - started);
    return response;
}

void Front::Refused(const std::string &method, const std::string &target, int status) {
    // With no time to report, zero seconds are added and only the count rises.
    Note(method.empty() ? "-" : method, target.empty() ? "other" : RouteOf(target), status,
         std::chrono::duration<double>(0));
}

void Front::Note(const std::string &method, const std::string &route, int status,
                 std::chrono::duration<double> took) {
    metrics_.Request(route, status, took);
    if (!log_) return;
    char line[160];
    // The method is one of HTTP's words or, from a confused client, cut short.
    std::string shown = method.substr(0, 16);
    // Anything but A-Z and '-' becomes '?', so a method with a line break in it still gives one
    // line of log.
    for (char &c : shown)
        if ((c < 'A' || c > 'Z') && c != '-') c = '?';
    // took counts seconds, so 0.0123 prints as 12.3 ms.
    std::snprintf(line, sizeof line, "morvane-server: %s %s %d %.1f ms", shown.c_str(),
                  route.c_str(), status, took.count() * 1000);
    log_(line);
}
