#pragma once

#include <QDeadlineTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// A blocking client socket whose every wait has a deadline.
class Client {
  public:
    // From `source` (host order; 0: the system's choice), e.g. one of 127.0.0.0/8's many, to
    // `host` (host order), loopback unless a test's own network namespace is meant.
    explicit Client(int port, std::uint32_t source = 0, std::uint32_t host = INADDR_LOOPBACK)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (source != 0) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(source);
            if (::bind(fd_, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(host);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string &bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += std::size_t(n);
        }
        return true;
    }
    // One whole response (headers and a Content-Length body), or what came before the close
    // or the deadline.
    std::string Response(int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const std::size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t length = 0;
                const std::size_t at = buffer_.find("Content-Length: ");
                if (at != std::string::npos && at < end)
                    length = std::stoul(buffer_.substr(at + 16));
                if (buffer_.size() >= end + 4 + length) {
                    std::string response = buffer_.substr(0, end + 4 + length);
                    buffer_.erase(0, end + 4 + length);
                    return response;
                }
            }
            if (!Read(deadline)) {
                std::string rest;
                rest.swap(buffer_);
                return rest;
            }
        }
    }
    // True when the server closes the connection within the time.
    bool ClosedWithin(int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (Read(deadline)) {
        }
        return closed_;
    }
    int Status(int timeoutMs = 5000) {
        const std::string response = Response(timeoutMs);
        if (response.rfind("HTTP/1.1 ", 0) != 0) return 0;
        return std::stoi(response.substr(9, 3));
    }

  private:
    // Reads what is there; false at the close or the deadline.
    bool Read(const QDeadlineTimer &deadline) {
        pollfd wait{fd_, POLLIN, 0};
        const int left = int(std::max<qint64>(0, deadline.remainingTime()));
        if (::poll(&wait, 1, left) <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, std::size_t(n));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

// One request on a connection of its own: the status (0 when none came) and the body.
struct Reply {
    int status = 0;
    std::string body;
};
inline Reply Request(int port, const std::string &method, const std::string &target,
                     const std::string &authorization = {}, const std::string &body = {}) {
    Client client(port);
    std::string request =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!authorization.empty()) request += "Authorization: " + authorization + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    Reply reply;
    if (!client.Send(request)) return reply;
    const std::string response = client.Response(10000);
    if (response.rfind("HTTP/1.1 ", 0) != 0) return reply;
    reply.status = std::stoi(response.substr(9, 3));
    const std::size_t end = response.find("\r\n\r\n");
    if (end != std::string::npos) reply.body = response.substr(end + 4);
    return reply;
}
