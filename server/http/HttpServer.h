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
    unsigned short Port() const { return port_; }
    std::size_t OpenConnections() const;

    struct Shared; // what sessions share with the server

  private:
    void Accept();

    Options options_;
    std::shared_ptr<Shared> shared_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::vector<std::thread> threads_;
    unsigned short port_ = 0;
};
