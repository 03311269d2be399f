// The request target's reader on anything: the path and the query's parameters. What it
// reads must survive a round trip: the parameters percent-encoded again and read back are
// the same, and the path's segments joined with '/' give the path back.
#include "api/RequestTarget.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {
std::string Encoded(const std::string &text) {
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string target(reinterpret_cast<const char *>(data), size);
    const auto parsed = ParseRequestTarget(target);
    if (!parsed) return 0;
    std::string again = parsed->path + "?";
    for (const auto &[name, value] : parsed->query)
        again += Encoded(name) + "=" + Encoded(value) + "&";
    const auto reread = ParseRequestTarget(again);
    if (!reread || reread->path != parsed->path || reread->query != parsed->query) std::abort();
    if (!parsed->path.empty() && parsed->path[0] == '/') {
        std::string joined;
        for (const std::string &segment : PathSegments(parsed->path))
            joined += "/" + segment;
        if (joined != parsed->path) std::abort();
    }
    return 0;
}
