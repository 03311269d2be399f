#include "HttpServer.h"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpServer::Shared {
    Options options;
    Handler handler;
    BodyLimit bodyLimit;
    std::atomic<std::size_t> open{0};
    // Requests whose header came and whose answer is not written yet.
    std::atomic<std::size_t> busy{0};
    std::atomic<bool> draining{false};
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)) {}
    ~Session() {
        Idle();
        --shared_->open;
    }

    void Begin() {
        asio::dispatch(stream_.get_executor(),
                       beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
    }

  private:
    void ReadHeader() {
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
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::eof || error == asio::error::connection_reset ||
            error == asio::error::operation_aborted)
            return Close();
        if (error) return Refuse(http::status::bad_request, "bad-request", "malformed request");
        Busy();
        const auto &header = parser_->get();
        const std::string method(header.method_string());
        const std::string target(header.target());
        limit_ = shared_->bodyLimit(method, target);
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
        call.acceptLanguage = std::string(request[http::field::accept_language]);
        call.body = std::move(request.body());
        beast::error_code ignored;
        call.peer = stream_.socket().remote_endpoint(ignored).address().to_string();
        call.forwardedFor = std::string(request["X-Forwarded-For"]);
        if (call.forwardedFor.empty()) call.forwardedFor = std::string(request["X-Real-IP"]);
        const ApiResponse answer = shared_->handler(call);
        // A stopping server says so: the connection closes after this answer.
        Send(answer, request.version(), request.keep_alive() && !shared_->draining,
             call.method == "HEAD");
    }

    void RefuseTooLarge() {
        Refuse(http::status::payload_too_large, "too-large",
               "the body is larger than this request may be (" + std::to_string(limit_) +
                   " bytes)");
    }

    // Answers and closes: what is left of the request is not read.
    void Refuse(http::status status, const std::string &code, const std::string &message) {
        if (shared_->options.refused) {
            std::string method, target;
            // What of the request line was read: a Content-Length over the bound is found
            // before the header is done.
            if (parser_) {
                method = std::string(parser_->get().method_string());
                target = std::string(parser_->get().target());
            }
            shared_->options.refused(method, target, static_cast<int>(status));
        }
        Send(ErrorResponse(static_cast<int>(status), code, message), 11, false, false);
    }

    void Send(const ApiResponse &answer, unsigned version, bool keepAlive, bool head) {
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
            response->content_length(answer.body.size());
        } else {
            response->body() = answer.body;
            response->prepare_payload();
        }
        stream_.expires_after(shared_->options.writeTimeout);
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response, keepAlive,
                           head](beast::error_code error, std::size_t) {
                              self->Idle();
                              if (error) return self->Close();
                              if (keepAlive && !self->shared_->draining) return self->ReadHeader();
                              self->Close();
                          });
        (void)head;
    }

    void Busy() {
        if (!busy_) ++shared_->busy;
        busy_ = true;
    }
    void Idle() {
        if (busy_) --shared_->busy;
        busy_ = false;
    }

    void Close() {
        Idle();
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    std::shared_ptr<HttpServer::Shared> shared_;
    beast::flat_buffer buffer_{16 * 1024};
    std::optional<http::request_parser<http::string_body>> parser_;
    std::size_t limit_ = Api::bodyLimit;
    bool busy_ = false;
};

} // namespace

namespace {
std::vector<std::unique_ptr<asio::io_context>> Contexts(int threads) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (int i = 0; i < std::max(1, threads); ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    return contexts;
}
} // namespace

HttpServer::HttpServer(Options options, Handler handler, BodyLimit bodyLimit)
    : options_(options), shared_(std::make_shared<Shared>()), contexts_(Contexts(options.threads)),
      acceptor_(asio::make_strand(*contexts_.front())) {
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
    port_ = acceptor_.local_endpoint().port();
    Accept();
    for (auto &context : contexts_)
        threads_.emplace_back([&io = *context] {
            // Kept running while it has no connection yet.
            const auto work = asio::make_work_guard(io);
            io.run();
        });
}

bool HttpServer::Drain(std::chrono::milliseconds within) {
    if (threads_.empty()) return true;
    shared_->draining = true;
    asio::post(acceptor_.get_executor(), [this] {
        beast::error_code ignored;
        acceptor_.close(ignored);
    });
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (shared_->busy > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finished = shared_->busy == 0;
    Stop();
    return finished;
}

void HttpServer::Stop() {
    if (threads_.empty()) return;
    for (auto &context : contexts_)
        context->stop();
    for (std::thread &thread : threads_)
        thread.join();
    threads_.clear();
}

void HttpServer::Accept() {
    asio::io_context &context = *contexts_[nextContext_++ % contexts_.size()];
    acceptor_.async_accept(
        asio::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
            if (!acceptor_.is_open()) return; // draining: closed on its strand
            if (!error) {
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
