/*
 * Wraps libsodium's hashing, random and Ed25519 calls and converts between raw bytes and lowercase
 * hex. Hashes and ids leave as hex through ToHex; keys and signatures stay raw in fixed-size
 * arrays, whose lengths must match what libsodium expects, as it is passed only pointers to them.
 */
#include "Crypto.h"

#include <cstdio>
#include <cstdlib>
#include <sodium.h>

namespace crypto {

void Initialise() {
    // sodium_init gives 0 on the first call and 1 on later ones; only a negative result is a
    // failure.
    if (sodium_init() < 0) {
        std::fputs("morvane-server: libsodium cannot start\n", stderr);
        std::abort();
    }
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return ToHex(digest, sizeof digest);
}

std::string ToHex(const unsigned char *bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: 0xA7 gives 10 and 7, so "a7".
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 15]);
    }
    return hex;
}

// Uppercase is refused, so each byte string has exactly one accepted spelling.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex, std::size_t size) {
    // The exact length is checked first because the loop's hex[2 * i + 1] depends on it.
    if (hex.size() != size * 2) return std::nullopt;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return bytes;
}

std::uint64_t RandomU64() {
    std::uint64_t value;
    randombytes_buf(&value, sizeof value);
    return value;
}

std::string RandomId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return ToHex(bytes, sizeof bytes);
}

bool Verify(const PublicKey &key, std::string_view message, const Signature &signature) {
    return crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char *>(message.data()),
                                       message.size(), key.data()) == 0;
}

void NewKeyPair(PublicKey &publicKey, SecretKey &secretKey) {
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}

Signature Sign(const SecretKey &secretKey, std::string_view message) {
    Signature signature;
    // The length output is not needed: a detached Ed25519 signature is always 64 bytes.
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char *>(message.data()), message.size(),
                         secretKey.data());
    return signature;
}

} // namespace crypto
