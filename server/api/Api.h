#pragma once

#include "core/Clock.h"
#include "store/Store.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One request as the HTTP layer hands it over, with only the headers the API reads.
struct ApiRequest {
    std::string method;
    std::string target; // path and query, exactly as sent
    std::string authorization;
    std::string body;
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The /v1/ protocol (API.md) and the page, over the store. Thread-safe: each thread
// that calls it uses its own database connection.
class Api {
  public:
    Api(Database &database, Clock clock, std::function<void()> runQueued);

    ApiResponse Handle(const ApiRequest &request);

    // How large a body this request may have, known from its header alone.
    static std::size_t BodyLimit(const std::string &method, const std::string &target);
    static constexpr std::size_t replayLimit = 16 * 1024 * 1024;
    static constexpr std::size_t bodyLimit = 64 * 1024;

  private:
    Store store_;
    Clock clock_;
    std::function<void()> runQueued_;
};

// An error body: {"error": {"code": ..., "message": ...}}.
ApiResponse ErrorResponse(int status, const std::string &code, const std::string &message);
