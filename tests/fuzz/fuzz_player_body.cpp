// The body of POST /v1/players on anything, and the name it carries through the name rules:
// a name that passes is trimmed, composed, 2 to 24 characters, and checks again to itself
// with the same uniqueness key; a name refused says why.
#include "api/PlayerBody.h"
#include "core/Names.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string body(reinterpret_cast<const char *>(data), size);
    const auto sent = PlayerBodyName(body);
    if (!sent) return 0;
    const NameCheck check = CheckName(*sent);
    if (!check.ok) {
        if (check.reason.isEmpty()) std::abort();
        return 0;
    }
    const qsizetype length = check.name.toUcs4().size();
    if (length < 2 || length > 24 || check.name != check.name.trimmed() || check.key.isEmpty())
        std::abort();
    const NameCheck again = CheckName(check.name);
    if (!again.ok || again.name != check.name || again.key != check.key) std::abort();
    return 0;
}
