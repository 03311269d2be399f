/*
 * Limits how often one client may POST to /v1/players and /v1/tickets, by a token bucket per
 * address. Check asks Counted for the kind of request and the client's key, then Take spends a
 * token from the matching map under the mutex, and a client with none left gets a 429. Answered
 * runs on the finished response and works out the same key again to give a token back. Both rest
 * on Address, which brings different spellings of an address to one value, so that comparisons and
 * keys agree.
 */
#include "ClientLimits.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace ip = boost::asio::ip;

namespace {

std::optional<ip::address> Address(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    text = text.substr(first, last - first + 1);
    // "[::1]" as some proxies write it.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // With an error code make_address reports bad text instead of throwing; the text may come
    // straight from a request header.
    boost::system::error_code error;
    ip::address address = ip::make_address(text, error);
    if (error) return std::nullopt;
    // An IPv4 client on a dual-stack socket is the IPv4 address.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

bool Trusted(const ip::address &address, const std::vector<ip::address> &trusted) {
    return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

} // namespace

std::string ClientAddress(const ApiRequest &request, const std::vector<ip::address> &trusted) {
    const auto peer = Address(request.peer);
    if (!peer) return request.peer;
    if (!Trusted(*peer, trusted) || request.forwardedFor.empty()) return peer->to_string();
    // Right to left: the first address no trusted proxy has is the client.
    std::string list = request.forwardedFor;
    while (!list.empty()) {
        const std::size_t comma = list.rfind(',');
        const std::string item = comma == std::string::npos ? list : list.substr(comma + 1);
        list = comma == std::string::npos ? std::string() : list.substr(0, comma);
        const auto address = Address(item);
        if (!address) break; // unreadable: believe no further
        if (!Trusted(*address, trusted)) return address->to_string();
    }
    // Reached when the whole list is trusted or an item is unreadable: the request then counts
    // against the proxy's own address.
    return peer->to_string();
}

std::string ClientKey(const std::string &text) {
    const auto address = Address(text);
    if (!address) return {};
    if (address->is_v4()) return address->to_string();
    ip::address_v6::bytes_type bytes = address->to_v6().to_bytes();
    // The first 8 of the 16 bytes are the network: 2001:db8:1:2:3:4:5:6 gives "2001:db8:1:2::/64".
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

std::optional<std::vector<ip::address>> ParseTrustedProxies(const std::string &text) {
    std::vector<ip::address> proxies;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const auto address = Address(text.substr(start, end - start));
        if (!address) return std::nullopt;
        proxies.push_back(*address);
        start = end + 1;
    }
    return proxies;
}

ClientLimits::ClientLimits(Clock clock, std::vector<ip::address> trustedProxies)
    : clock_(std::move(clock)), trusted_(std::move(trustedProxies)) {}

std::size_t ClientLimits::Clients() const {
    std::lock_guard lock(mutex_);
    return registrations_.size() + tickets_.size();
}

// The caller must hold mutex_. retryAfterSeconds is set only when the answer is false.
bool ClientLimits::Take(std::unordered_map<std::string, Bucket> &buckets, const Rate &rate,
                        const std::string &key, std::int64_t nowMs, int &retryAfterSeconds) {
    if (buckets.size() >= maxClients && !buckets.count(key)) {
        // Full buckets tell nothing a new one would not: those go first.
        for (auto it = buckets.begin(); it != buckets.end();) {
            // A registration bucket with 7 of its 10 tokens gains one every 360 seconds, so it can
            // be dropped after 1080.
            const double refilled =
                it->second.tokens + (nowMs - it->second.lastMs) / 1000.0 * rate.perSecond;
            it = refilled >= rate.burst ? buckets.erase(it) : std::next(it);
        }
        // Still full of clients near their limits: a newcomer waits rather than grow the map.
        if (buckets.size() >= maxClients) {
            retryAfterSeconds = 60;
            return false;
        }
    }
    auto [it, fresh] = buckets.try_emplace(key, Bucket{rate.burst, nowMs});
    Bucket &bucket = it->second;
    if (!fresh) {
        // A clock that steps back adds nothing instead of taking tokens away, and a long absence
        // never saves up more than the burst.
        bucket.tokens =
            std::min(rate.burst, bucket.tokens + std::max<std::int64_t>(0, nowMs - bucket.lastMs) /
                                                     1000.0 * rate.perSecond);
        bucket.lastMs = nowMs;
    }
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return true;
    }
    // Tickets refill at 0.2 a second, so with 0.5 tokens left the wait is 0.5 / 0.2 = 2.5, rounded
    // up to 3 seconds.
    retryAfterSeconds = static_cast<int>(std::ceil((1 - bucket.tokens) / rate.perSecond));
    return false;
}

std::optional<std::pair<bool, std::string>> ClientLimits::Counted(const ApiRequest &request) const {
    if (request.method != "POST") return std::nullopt;
    const std::string path = request.target.substr(0, request.target.find('?'));
    const bool registration = path == "/v1/players";
    if (!registration && path != "/v1/tickets") return std::nullopt;
    std::string key = ClientKey(ClientAddress(request, trusted_));
    if (key.empty()) return std::nullopt;
    return std::pair{registration, std::move(key)};
}

void ClientLimits::Answered(const ApiRequest &request, const ApiResponse &response) {
    if (response.status != 409) return;
    const auto counted = Counted(request);
    if (!counted || !counted->first) return;
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromStdString(response.body)).object();
    if (body.value("error").toObject().value("code").toString() != "key-has-name") return;
    std::lock_guard lock(mutex_);
    const auto it = registrations_.find(counted->second);
    // Take may have swept the bucket away since; a new one starts full, so there is nothing to
    // give back.
    if (it == registrations_.end()) return;
    it->second.tokens = std::min(registrations.burst, it->second.tokens + 1);
}

std::optional<ApiResponse> ClientLimits::Check(const ApiRequest &request) {
    const auto counted = Counted(request);
    if (!counted) return std::nullopt;
    const auto &[registration, key] = *counted;
    int retryAfter = 0;
    {
        std::lock_guard lock(mutex_);
        if (Take(registration ? registrations_ : tickets_, registration ? registrations : tickets,
                 key, clock_(), retryAfter))
            return std::nullopt;
    }
    ApiResponse refusal =
        ErrorResponse(429, "rate-limited",
                      registration ? "too many registrations from your address; try later"
                                   : "too many tickets for your address; try later");
    refusal.headers.push_back({"Retry-After", std::to_string(retryAfter)});
    return refusal;
}
