/*
 * Reads, verifies and writes the Authorization header of signed requests. ParseAuthorization takes
 * the header apart and checks only its form; SignatureMatches rebuilds the signed text with
 * SignedMessage and verifies it with the key from that same header. AuthorizationHeader is the
 * signing side and uses SignedMessage too, so both sides build the text by the same rules.
 */
#include "RequestSignature.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool NonceCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

// Parameters may come in any order, each exactly once. On failure error says why and nothing is
// returned; on success error is left untouched.
std::optional<RequestSignature> ParseAuthorization(std::string_view header, std::string &error) {
    header = Trim(header);
    // The length test comes first so that the index of the space after the scheme exists. The
    // scheme is compared with its exact case.
    if (header.size() <= authorizationScheme.size() ||
        header.substr(0, authorizationScheme.size()) != authorizationScheme ||
        header[authorizationScheme.size()] != ' ') {
        error = "the Authorization header is not of the Morvane-Ed25519 scheme";
        return std::nullopt;
    }
    header.remove_prefix(authorizationScheme.size() + 1);
    RequestSignature parsed;
    bool haveKey = false, haveTime = false, haveNonce = false, haveSignature = false;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        const std::string_view item = Trim(header.substr(0, comma));
        // After the last item header becomes empty and ends the loop. One trailing comma is
        // therefore accepted, while an empty item between two commas has no '=' and is refused.
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            error = "an Authorization parameter has no value";
            return std::nullopt;
        }
        const std::string_view name = item.substr(0, equals), value = item.substr(equals + 1);
        // A repeated parameter fails on its have flag and falls through to the last branch,
        // together with the unknown ones.
        if (name == "key" && !haveKey) {
            const auto bytes = crypto::FromHex(value, parsed.key.size());
            if (!bytes) {
                error = "the key is not 64 lowercase hex digits";
                return std::nullopt;
            }
            std::memcpy(parsed.key.data(), bytes->data(), parsed.key.size());
            parsed.keyHex = std::string(value);
            haveKey = true;
        } else if (name == "time" && !haveTime) {
            const auto [end, result] =
                std::from_chars(value.data(), value.data() + value.size(), parsed.time);
            // from_chars stops at the first non-digit, so 17x is caught by end; it accepts a
            // minus, which needs its own test. The empty test has to come before front().
            if (result != std::errc{} || end != value.data() + value.size() || value.empty() ||
                value.size() > 12 || value.front() == '-') {
                error = "the time is not a count of seconds";
                return std::nullopt;
            }
            haveTime = true;
        } else if (name == "nonce" && !haveNonce) {
            // None of the allowed characters is a comma or a line break, so the nonce cannot
            // disturb the layout of the header or of the signed text.
            if (value.size() < 16 || value.size() > 64 ||
                !std::all_of(value.begin(), value.end(), NonceCharacter)) {
                error = "the nonce is not 16 to 64 of A-Z a-z 0-9 - _";
                return std::nullopt;
            }
            parsed.nonce = std::string(value);
            haveNonce = true;
        } else if (name == "signature" && !haveSignature) {
            const auto bytes = crypto::FromHex(value, parsed.signature.size());
            if (!bytes) {
                error = "the signature is not 128 lowercase hex digits";
                return std::nullopt;
            }
            std::memcpy(parsed.signature.data(), bytes->data(), parsed.signature.size());
            haveSignature = true;
        } else {
            error = "the Authorization header has an unknown or repeated parameter";
            return std::nullopt;
        }
    }
    if (!haveKey || !haveTime || !haveNonce || !haveSignature) {
        error = "the Authorization header needs key, time, nonce and signature";
        return std::nullopt;
    }
    return parsed;
}

std::string SignedMessage(std::string_view method, std::string_view target, std::int64_t time,
                          std::string_view nonce, std::string_view bodySha256Hex) {
    // Six lines, the last without a line break. For GET, /v1/players/me and 1700000000 they are
    // morvane-request-v1, GET, /v1/players/me, 1700000000, the nonce and the body's hash. A change
    // here makes signatures over the earlier text fail.
    std::string message = "morvane-request-v1\n";
    message.append(method).append("\n");
    message.append(target).append("\n");
    // The number is written anew, so time=0170 in a header is verified as 170.
    message.append(std::to_string(time)).append("\n");
    message.append(nonce).append("\n");
    message.append(bodySha256Hex);
    return message;
}

// Method, target and body must be exactly what the client signed: a target without its query, or a
// body parsed and written again, gives another text.
bool SignatureMatches(const RequestSignature &signature, std::string_view method,
                      std::string_view target, std::string_view body) {
    return crypto::Verify(
        signature.key,
        SignedMessage(method, target, signature.time, signature.nonce, crypto::Sha256Hex(body)),
        signature.signature);
}

// The nonce is not checked here; one that breaks the rules of ParseAuthorization gives a header
// which that refuses.
std::string AuthorizationHeader(const crypto::PublicKey &publicKey,
                                const crypto::SecretKey &secretKey, std::string_view method,
                                std::string_view target, std::int64_t time, std::string_view nonce,
                                std::string_view body) {
    const crypto::Signature signature = crypto::Sign(
        secretKey, SignedMessage(method, target, time, nonce, crypto::Sha256Hex(body)));
    std::string header(authorizationScheme);
    header += " key=" + crypto::ToHex(publicKey.data(), publicKey.size());
    header += ", time=" + std::to_string(time);
    header += ", nonce=" + std::string(nonce);
    header += ", signature=" + crypto::ToHex(signature.data(), signature.size());
    return header;
}
