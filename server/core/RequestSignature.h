#pragma once

#include "Crypto.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every request that writes carries
//   Authorization: Morvane-Ed25519 key=<hex>, time=<unix seconds>, nonce=<text>, signature=<hex>
// and the signature is an Ed25519 signature of SignedMessage(...) (see API.md).
struct RequestSignature {
    crypto::PublicKey key{};
    std::string keyHex;
    std::int64_t time = 0; // seconds since 1970-01-01 UTC
    std::string nonce;
    crypto::Signature signature{};
};

constexpr std::string_view authorizationScheme = "Morvane-Ed25519";
// How far a request's time may be from the server's.
constexpr std::int64_t signatureWindowSeconds = 300;

// Nothing when the header is not of the form above; `error` says why.
std::optional<RequestSignature> ParseAuthorization(std::string_view header, std::string &error);

std::string SignedMessage(std::string_view method, std::string_view target, std::int64_t time,
                          std::string_view nonce, std::string_view bodySha256Hex);

bool SignatureMatches(const RequestSignature &signature, std::string_view method,
                      std::string_view target, std::string_view body);

// The client's side: the whole header value for a request.
std::string AuthorizationHeader(const crypto::PublicKey &publicKey,
                                const crypto::SecretKey &secretKey, std::string_view method,
                                std::string_view target, std::int64_t time, std::string_view nonce,
                                std::string_view body);
