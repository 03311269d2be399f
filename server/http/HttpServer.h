#pragma once

#include "api/Api.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// HTTP/1.1 with keep-alive over Boost.Beast. Every read and write has a deadline and every
// size a bound, checked before the bytes are kept; a request's body limit is known from its
// method and path (Api::BodyLimit) before the body is read.
class HttpServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        unsigned short port = 0; // 0: any free port (see Port())
        int threads = 4;
        std::size_t headerLimit = 8 * 1024;
        // A client that has not sent a whole header by then is closed; also the idle time
        // of a kept-alive connection.
        std::chrono::milliseconds headerTimeout{10000};
        std::chrono::milliseconds bodyTimeout{120000};
        std::chrono::milliseconds writeTimeout{60000};
        std::size_t maxConnections = 4000;
        // Told of each request refused here, before the handler saw it (413, 431, 400); the
        // method and target are empty when its header could not be read.
        std::function<void(const std::string &method, const std::string &target, int status)>
            refused;
    };
    using Handler = std::function<ApiResponse(const ApiRequest &)>;
    using BodyLimit = std::function<std::size_t(const std::string &, const std::string &)>;

    HttpServer(Options options, Handler handler, BodyLimit bodyLimit);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds and starts the threads; throws boost::system::system_error when it cannot bind.
    void Start();
    void Stop();
    // Takes no more connections, lets the requests already begun finish for up to `within`
    // (kept-alive connections close after their answer), then stops. False when some did not.
    bool Drain(std::chrono::milliseconds within);
    unsigned short Port() const { return port_; }
    std::size_t OpenConnections() const;

    struct Shared; // what sessions share with the server

  private:
    void Accept();

    Options options_;
    std::shared_ptr<Shared> shared_;
    // One context per thread, each connection on one of them in turn: threads that shared
    // one context woke each other for every read and write.
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    std::size_t nextContext_ = 0;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::vector<std::thread> threads_;
    unsigned short port_ = 0;
};
