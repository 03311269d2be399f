#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Thin wrappers over libsodium: SHA-256, Ed25519 and the random numbers of seeds and ids.
namespace crypto {

// Call once before any other function here (safe to call again).
void Initialise();

std::string Sha256Hex(std::string_view bytes);
std::string ToHex(const unsigned char *bytes, std::size_t size);
// Lowercase hex of exactly `size` bytes, or nothing.
std::optional<std::string> FromHex(std::string_view hex, std::size_t size);

std::uint64_t RandomU64();
// 128 random bits as 32 lowercase hex digits: ids of tickets and runs, lease tokens.
std::string RandomId();

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;
using Signature = std::array<unsigned char, 64>;

bool Verify(const PublicKey &key, std::string_view message, const Signature &signature);

// The client's side, for tests and tools.
void NewKeyPair(PublicKey &publicKey, SecretKey &secretKey);
Signature Sign(const SecretKey &secretKey, std::string_view message);

} // namespace crypto
