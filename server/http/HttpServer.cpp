/*
 * Accepts connections and runs each as a Session, a chain of asynchronous steps: ReadHeader,
 * OnHeader, OnBody, Send, then ReadHeader again or Close. Each pending step holds a shared_ptr to
 * its Session, so the session ends when nothing is outstanding, and its destructor frees its place
 * in the open count. Sessions reach the options, the handler and that count through Shared, which
 * they own together with the server. Start opens the listener and then the threads that run io_;
 * Stop ends and joins them.
 */
#include "HttpServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Only `open` changes after the constructor has filled this in. The handler and bodyLimit are
// called from several threads at once, so they must allow that.
struct HttpServer::Shared {
    Options options;
    Handler handler;
    BodyLimit bodyLimit;
    std::atomic<std::size_t> open{0};
};

namespace {

// The socket comes with its own strand (see Accept), so one session's steps never overlap and its
// members need no lock.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)) {}
    // Pairs with the increment in Accept, made just before the Session is created.
    ~Session() { --shared_->open; }

    void Begin() {
        // Not done in the constructor, because shared_from_this works only once a shared_ptr owns
        // the session.
        asio::dispatch(stream_.get_executor(),
                       beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
    }

  private:
    void ReadHeader() {
        // A parser reads one message, so each request gets a new one. buffer_ is kept, as it may
        // already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(shared_->options.headerLimit));
        // The largest body any route takes; the route's own bound is set once its header is in.
        parser_->body_limit(Api::replayLimit);
        stream_.expires_after(shared_->options.headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
    }

    void OnHeader(beast::error_code error, std::size_t) {
        if (error == http::error::header_limit)
            return Refuse(http::status::request_header_fields_too_large, "header-too-large",
                          "the header is larger than 8 KiB");
        if (error == http::error::body_limit) return RefuseTooLarge();
        // The client has gone, or was too slow: the connection is closed without an answer.
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::eof || error == asio::error::connection_reset ||
            error == asio::error::operation_aborted)
            return Close();
        if (error) return Refuse(http::status::bad_request, "bad-request", "malformed request");
        const auto &header = parser_->get();
        const std::string method(header.method_string());
        const std::string target(header.target());
        limit_ = shared_->bodyLimit(method, target);
        // A declared length is refused before the body is read. A chunked body declares none, so
        // there the parser's limit, set below, stops it and OnBody sees the error.
        if (parser_->content_length() && *parser_->content_length() > limit_)
            return RefuseTooLarge();
        parser_->body_limit(limit_);
        stream_.expires_after(shared_->options.bodyTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code error, std::size_t) {
        if (error == http::error::body_limit) return RefuseTooLarge();
        if (error == beast::error::timeout || error == http::error::end_of_stream ||
            error == http::error::partial_message || error == asio::error::eof ||
            error == asio::error::connection_reset || error == asio::error::operation_aborted)
            return Close();
        if (error) return Refuse(http::status::bad_request, "bad-request", "malformed request");
        auto request = parser_->release();
        ApiRequest call;
        call.method = std::string(request.method_string());
        call.target = std::string(request.target());
        call.authorization = std::string(request[http::field::authorization]);
        call.body = std::move(request.body());
        // Runs on this io_ thread: a slow handler keeps one of options.threads busy until it
        // returns.
        const ApiResponse answer = shared_->handler(call);
        Send(answer, request.version(), request.keep_alive(), call.method == "HEAD");
    }

    void RefuseTooLarge() {
        Refuse(http::status::payload_too_large, "too-large",
               "the body is larger than this request may be (" + std::to_string(limit_) +
                   " bytes)");
    }

    // Answers and closes: what is left of the request is not read.
    void Refuse(http::status status, const std::string &code, const std::string &message) {
        // Kept alive, the connection would have the unread bytes parsed as its next request. 11 is
        // Beast's way of writing HTTP/1.1.
        Send(ErrorResponse(static_cast<int>(status), code, message), 11, false, false);
    }

    void Send(const ApiResponse &answer, unsigned version, bool keepAlive, bool head) {
        // async_write keeps only a reference to the response, so the completion handler below
        // holds the shared_ptr until the write is over.
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(answer.status), version);
        response->set(http::field::server, "morvane-server/" MORVANE_VERSION);
        response->set(http::field::content_type, answer.contentType);
        response->set(http::field::cache_control, "no-store");
        response->set("X-Content-Type-Options", "nosniff");
        for (const auto &[name, value] : answer.headers)
            response->set(name, value);
        response->keep_alive(keepAlive);
        if (head) {
            // An answer to HEAD states the length of the body it leaves out.
            response->content_length(answer.body.size());
        } else {
            response->body() = answer.body;
            response->prepare_payload();
        }
        stream_.expires_after(shared_->options.writeTimeout);
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response, keepAlive,
                           head](beast::error_code error, std::size_t) {
                              if (error) return self->Close();
                              if (keepAlive) return self->ReadHeader();
                              self->Close();
                          });
        (void)head;
    }

    void Close() {
        beast::error_code ignored;
        // Errors are ignored since the client may have closed first. No new step is started after
        // this, so the last reference to the session soon goes.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    std::shared_ptr<HttpServer::Shared> shared_;
    // The number is a cap, not a starting size. It must leave room for a whole header (8 KiB by
    // default); a body may be larger, as it moves into the parser's string piece by piece.
    beast::flat_buffer buffer_{16 * 1024};
    std::optional<http::request_parser<http::string_body>> parser_;
    std::size_t limit_ = Api::bodyLimit;
};

} // namespace

HttpServer::HttpServer(Options options, Handler handler, BodyLimit bodyLimit)
    : options_(options), shared_(std::make_shared<Shared>()), acceptor_(asio::make_strand(io_)) {
    shared_->options = options;
    shared_->handler = std::move(handler);
    shared_->bodyLimit = std::move(bodyLimit);
}

HttpServer::~HttpServer() {
    Stop();
}

std::size_t HttpServer::OpenConnections() const {
    return shared_->open;
}

void HttpServer::Start() {
    const tcp::endpoint endpoint(asio::ip::make_address(options_.host), options_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    // Asked of the system, because with port 0 it picks the number. A failure up to here throws
    // before a thread exists, so there is nothing to join.
    port_ = acceptor_.local_endpoint().port();
    // Must come before the threads: io_.run() returns at once when there is no work waiting.
    Accept();
    for (int i = 0; i < options_.threads; ++i)
        threads_.emplace_back([this] { io_.run(); });
}

void HttpServer::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop. A thread
    // running io_ must not call this, as it would join itself.
    if (threads_.empty()) return;
    io_.stop();
    for (std::thread &thread : threads_)
        thread.join();
    threads_.clear();
}

void HttpServer::Accept() {
    acceptor_.async_accept(
        asio::make_strand(io_), [this](beast::error_code error, tcp::socket socket) {
            if (!error) {
                // Only this handler raises the count and one accept is pending at a time, so the
                // count cannot pass maxConnections between the test and the increment.
                if (shared_->open >= options_.maxConnections) {
                    // Full: this one goes at once, the ones already open go on.
                    beast::error_code ignored;
                    socket.close(ignored);
                } else {
                    ++shared_->open;
                    std::make_shared<Session>(std::move(socket), shared_)->Begin();
                }
            } else if (error == asio::error::operation_aborted) {
                return;
            } else {
                // Out of descriptors, most likely: wait a moment rather than spin.
                std::fprintf(stderr, "morvane-server: accept: %s\n", error.message().c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            Accept();
        });
}
