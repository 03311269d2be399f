/*
 * Splits a raw target at its first '?' and the query at '&' and '='. The path stays undecoded;
 * names and values are decoded only after the split, so an encoded & or = cannot divide an item.
 */
#include "RequestTarget.h"

#include <QByteArray>

namespace {
std::string PercentDecoded(const std::string &text) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}
} // namespace

std::optional<RequestTarget> ParseRequestTarget(const std::string &target) {
    RequestTarget parsed;
    const std::size_t mark = target.find('?');
    parsed.path = target.substr(0, mark);
    if (mark == std::string::npos) return parsed;
    const std::string query = target.substr(mark + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string item = query.substr(start, end - start);
        start = end + 1;
        if (item.empty()) {
            // A trailing '&' or an empty query ends here; an empty item further in is skipped.
            if (end == query.size()) break;
            continue;
        }
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const std::string name = PercentDecoded(item.substr(0, equals));
        const std::string value = PercentDecoded(item.substr(equals + 1));
        // Names are compared decoded: page=1&p%61ge=2 repeats page and is refused.
        if (!parsed.query.emplace(name, value).second) return std::nullopt;
    }
    return parsed;
}

// Skips the first character as the leading slash. "/" gives one empty segment, "/v1/" gives v1 and
// an empty one, and an empty path gives none.
std::vector<std::string> PathSegments(const std::string &path) {
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}
