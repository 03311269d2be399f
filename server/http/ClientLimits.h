#pragma once

#include "api/Api.h"
#include "core/Clock.h"

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The address a request came from: the connection's, or, when the connection is from one of
// the trusted proxies, the last address in X-Forwarded-For that is not itself a trusted
// proxy (what the nearest proxy saw; anything to its left the client may have written).
std::string ClientAddress(const ApiRequest &request,
                          const std::vector<boost::asio::ip::address> &trustedProxies);

// What is counted for an address: the address itself, or an IPv6 address's /64 network,
// which one client usually has whole. Empty when `address` is none.
std::string ClientKey(const std::string &address);

// Limits per client address on what costs the server a row: registrations and tickets.
// Buckets that refill with time, in memory only (never stored, gone at a restart), and a
// bounded number of them.
class ClientLimits {
  public:
    struct Rate {
        double burst;     // requests at once
        double perSecond; // then this many a second
    };
    static constexpr Rate registrations{10, 10.0 / 3600}; // 10, then 10 an hour
    static constexpr Rate tickets{60, 1.0 / 5};           // 60, then one every 5 s
    static constexpr std::size_t maxClients = 100000;

    ClientLimits(Clock clock, std::vector<boost::asio::ip::address> trustedProxies);

    // A 429 for a request over its client's limit; nothing for any other request.
    std::optional<ApiResponse> Check(const ApiRequest &request);
    // A game registers its name again at every start and is told its key has a name
    // already: that answer gives back what Check took, so restarts never lock a player out.
    void Answered(const ApiRequest &request, const ApiResponse &response);
    std::size_t Clients() const;

  private:
    struct Bucket {
        double tokens;
        std::int64_t lastMs;
    };
    bool Take(std::unordered_map<std::string, Bucket> &buckets, const Rate &rate,
              const std::string &key, std::int64_t nowMs, int &retryAfterSeconds);
    // The buckets a request is counted in, with its client's key; nothing when it is none.
    std::optional<std::pair<bool, std::string>> Counted(const ApiRequest &request) const;

    Clock clock_;
    std::vector<boost::asio::ip::address> trusted_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> registrations_, tickets_;
};

// "ADDR[,ADDR...]" as --trusted-proxy takes it; nothing when one is no IP address.
std::optional<std::vector<boost::asio::ip::address>> ParseTrustedProxies(const std::string &text);
