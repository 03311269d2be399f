// Bytes as a client would send them, read the way the server's sessions read them (Beast's
// parser with the session's bounds: 8 KiB of header, the route's body limit known from the
// header, a Content-Length above it refused before the body), and each request that reads
// handed to the API over an empty SQLite database: the router, the query, the signature's
// checks and the boards on anything. Every answer must be a status the protocol knows with
// a JSON error body for the errors.
#include "api/Api.h"
#include "core/Crypto.h"
#include "store/Database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <cstdlib>

namespace http = boost::beast::http;

namespace {

Database *database = nullptr;
Api *api = nullptr;

// Made once; gone at exit before Qt SQL's own statics, which it uses (its thread that makes
// boards again among them). A file, not ":memory:": that thread has a connection of its own.
Api &TheApi() {
    if (!api) {
        crypto::Initialise();
        static QTemporaryDir folder;
        DatabaseUrl url;
        url.kind = DatabaseUrl::Sqlite;
        url.path = folder.filePath(QStringLiteral("fuzz.sqlite"));
        database = new Database(url);
        database->Open();
        // A fixed time: 2027-01-02 12:00 UTC.
        api = new Api(
            *database, [] { return std::int64_t(1798891200000); }, std::function<void()>{});
        std::atexit([] {
            delete api;
            delete database;
        });
    }
    return *api;
}

void Check(const ApiResponse &response) {
    static const int known[] = {200, 201, 400, 401, 404, 405, 409, 413, 422, 431, 503};
    if (std::find(std::begin(known), std::end(known), response.status) == std::end(known))
        std::abort();
    // The page's routes answer a person, in HTML, also when there is nothing to show.
    if (response.contentType.rfind("text/html", 0) == 0) {
        if (response.body.rfind("<!DOCTYPE html>", 0) != 0) std::abort();
        return;
    }
    if (response.status >= 400) {
        const QJsonDocument body =
            QJsonDocument::fromJson(QByteArray::fromStdString(response.body));
        if (!body.object().value("error").toObject().value("code").isString()) std::abort();
    }
}

// One request from the front of `bytes`; false when none could be read whole.
bool ReadOne(std::string_view &bytes) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(8 * 1024);
    parser.body_limit(Api::replayLimit);
    boost::beast::error_code error;
    std::size_t used = 0;
    bool limited = false;
    while (!parser.is_done()) {
        const std::size_t n =
            parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), error);
        used += n;
        if (error && error != http::error::need_more) return false;
        // Beast takes a header only whole: when nothing more is taken from all that is left,
        // the stream has ended, and the parser is told so.
        if (n == 0 || used >= bytes.size()) {
            if (parser.is_done()) break;
            if (!parser.is_header_done() || limited) {
                parser.put_eof(error);
                if (error || !parser.is_done()) return false;
                break;
            }
        }
        error = {};
        if (parser.is_header_done() && !limited) {
            const auto &header = parser.get();
            const std::size_t limit =
                Api::BodyLimit(std::string(header.method_string()), std::string(header.target()));
            if (parser.content_length() && *parser.content_length() > limit) return false;
            parser.body_limit(limit);
            limited = true;
        }
    }
    bytes.remove_prefix(used);
    auto request = parser.release();
    ApiRequest call;
    call.method = std::string(request.method_string());
    call.target = std::string(request.target());
    call.authorization = std::string(request[http::field::authorization]);
    call.body = std::move(request.body());
    Check(TheApi().Handle(call));
    return request.keep_alive();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // A kept-alive connection: requests one after the other, a few at most.
    for (int i = 0; i < 4 && !bytes.empty() && ReadOne(bytes); ++i) {
    }
    return 0;
}
