#pragma once

#include "core/Clock.h"
#include "store/Store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One request as the HTTP layer hands it over, with only the headers the API reads.
struct ApiRequest {
    std::string method;
    std::string target; // path and query, exactly as sent
    std::string authorization;
    std::string body;
    std::string acceptLanguage = {}; // the page's language
    // Who sent it, for the limits per client (ClientLimits.h); never stored.
    std::string peer = {};         // the connection's address
    std::string forwardedFor = {}; // X-Forwarded-For, else X-Real-IP, as sent
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The /v1/ protocol (API.md) and the page, over the store. Thread-safe: each thread
// that calls it uses its own database connection.
class BoardCache;
class TaskThread;
enum class BoardKind;

class Api {
  public:
    Api(Database &database, Clock clock, std::function<void()> runQueued);
    ~Api();

    ApiResponse Handle(const ApiRequest &request);

    // GET /healthz's answer: the process answers.
    static ApiResponse Health(const std::string &method);
    // How large a body this request may have, known from its header alone.
    static std::size_t BodyLimit(const std::string &method, const std::string &target);
    static constexpr std::size_t replayLimit = 16 * 1024 * 1024;
    static constexpr std::size_t bodyLimit = 64 * 1024;

  private:
    // A board's page, as JSON or as HTML, from the cache while the board is as it was.
    // A board as JSON, or as the page in `language` (its code; empty for JSON), from the cache.
    ApiResponse Board(BoardKind kind, const std::string &language, int pageNumber,
                      const std::string &path);
    // Made and kept in the cache under the window starting at `windowFrom`.
    ApiResponse Make(BoardKind kind, const std::string &language, int pageNumber,
                     std::int64_t windowFrom, const std::string &path, std::uint64_t generation);
    ApiResponse MakeBoard(BoardKind kind, const std::string &language, int pageNumber,
                          const std::string &path);

    Database &database_;
    Store store_;
    Clock clock_;
    std::function<void()> runQueued_;
    std::unique_ptr<BoardCache> boardCache_;
    // Makes boards again while the one kept is given; first to go, before what it uses.
    std::unique_ptr<TaskThread> boardMaker_;
};

// An error body: {"error": {"code": ..., "message": ...}}.
ApiResponse ErrorResponse(int status, const std::string &code, const std::string &message);
