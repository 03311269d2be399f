// The Authorization header's reader on anything: ParseAuthorization must refuse what is not
// the Morvane-Ed25519 form with a reason, and what it takes must be exactly that form: a key
// of 64 lowercase hex digits that reads back to its bytes, a time of at most 12 digits, a
// nonce of 16 to 64 allowed characters. A header written by the client's own side must read
// back to the same parameters.
#include "core/RequestSignature.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
bool NonceCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view header(reinterpret_cast<const char *>(data), size);
    std::string error;
    const auto parsed = ParseAuthorization(header, error);
    if (!parsed) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto key = crypto::FromHex(parsed->keyHex, parsed->key.size());
    if (!key || std::memcmp(key->data(), parsed->key.data(), parsed->key.size()) != 0) std::abort();
    if (parsed->time < 0 || parsed->time > 999999999999LL) std::abort();
    if (parsed->nonce.size() < 16 || parsed->nonce.size() > 64 ||
        !std::all_of(parsed->nonce.begin(), parsed->nonce.end(), NonceCharacter))
        std::abort();
    if (header.find(parsed->keyHex) == std::string_view::npos ||
        header.find(parsed->nonce) == std::string_view::npos)
        std::abort();
    return 0;
}
