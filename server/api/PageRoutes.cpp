/*
 * Turns a path into a board's or a player's page in HTML. PageRoute checks path, method and query
 * in that order; a board then goes to the boardPage callback, while a player's page is read from
 * the store and rendered on the spot. BoardPageResponse does the work for a board: time window,
 * one page of rows, ranks and links. Rendered pages pass through Html, which sets the cache and
 * language headers.
 */
#include "PageRoutes.h"

#include "Boards.h"
#include "core/Crypto.h"
#include "page/BoardPage.h"
#include "page/PlayerPage.h"
#include "runs/RunRules.h"

namespace {

// The largest offset is then 99999 * boardPageSize, which fits an int for page sizes up to 21475.
constexpr int largestPage = 100000;
constexpr int historyLength = 100;

ApiResponse Html(int status, std::string body, const PageLanguage &language) {
    ApiResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.body = std::move(body);
    // The boards change with every verified run: a short while in a cache is enough.
    response.headers.push_back({"Cache-Control", "public, max-age=30"});
    // One address serves several languages, so a shared cache must keep a copy per
    // Accept-Language.
    response.headers.push_back({"Vary", "Accept-Language"});
    response.headers.push_back({"Content-Language", language.Code().toStdString()});
    return response;
}

std::optional<BoardKind> BoardOf(const std::string &path) {
    if (path == "/") return BoardKind::All;
    if (path == "/week") return BoardKind::Week;
    if (path == "/day") return BoardKind::Day;
    return std::nullopt;
}

PageTab TabOf(BoardKind kind) {
    return kind == BoardKind::Week  ? PageTab::Week
           : kind == BoardKind::Day ? PageTab::Day
                                    : PageTab::All;
}

std::optional<int> PageNumber(const std::map<std::string, std::string> &query) {
    if (query.empty()) return 1;
    if (query.size() != 1 || !query.count("page")) return std::nullopt;
    const std::string &text = query.at("page");
    // Six digits at most keep std::stoi from overflowing and throwing. "007" passes as 7; "000000"
    // gives 0 and is refused below.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int page = std::stoi(text);
    if (page < 1 || page > largestPage) return std::nullopt;
    return page;
}

} // namespace

std::optional<ApiResponse> PageRoute(Store &store, const ApiRequest &request,
                                     const std::string &path,
                                     const std::map<std::string, std::string> &query,
                                     const BoardPageMaker &boardPage) {
    const auto board = BoardOf(path);
    const bool player = path.rfind("/players/", 0) == 0;
    // Returning nothing, rather than a 404, leaves the path to the caller.
    if (!board && !player) return std::nullopt;
    if (request.method != "GET" && request.method != "HEAD")
        return ErrorResponse(405, "method-not-allowed", "this path takes another method");
    const PageLanguage &language = ThePageLanguages().Choose(request.acceptLanguage);

    if (board) {
        const auto page = PageNumber(query);
        if (!page)
            return ErrorResponse(400, "bad-query", "a board takes only ?page=N, 1 to 100000");
        return boardPage(*board, *page, language);
    }

    if (!query.empty()) return ErrorResponse(400, "bad-query", "a player's page takes no query");
    const std::string key = path.substr(std::string("/players/").size());
    // Only 64 lowercase hex digits reach the store; a malformed key and an unknown one get the
    // same 404 page.
    const auto name = crypto::FromHex(key, 32) ? store.Name(key) : std::nullopt;
    if (!name) return Html(404, RenderNoPlayerPage(language), language);
    PlayerPageData data;
    data.name = *name;
    // Only a run whose state is run_state::board gets a replay link; the others carry an empty
    // string.
    for (const Store::RunView &run : store.History(key, historyLength))
        data.runs.push_back(
            {run.state, run.reason, run.seconds, run.objects, run.endedMs,
             run.state == run_state::board ? "/v1/replays/" + run.id : std::string()});
    return Html(200, RenderPlayerPage(data, language), language);
}

ApiResponse BoardPageResponse(Store &store, const Clock &clock, BoardKind kind, int page,
                              const PageLanguage &language) {
    const BoardWindow window = WindowOf(kind, clock());
    const int offset = (page - 1) * boardPageSize;
    auto entries = store.Board(window.fromMs, window.toMs, offset, boardPageSize);
    BoardPageData data;
    data.board = TabOf(kind);
    data.page = page;
    // More rows than the boardPageSize asked for mean there is a next page; the surplus is cut off
    // so that it appears only there.
    data.hasNext = entries.size() > std::size_t(boardPageSize);
    if (data.hasNext) entries.resize(boardPageSize);
    // Ranks go on from the pages before: page 1 starts at rank 1, page 2 at boardPageSize + 1.
    int rank = offset;
    for (const auto &entry : entries)
        data.rows.push_back({++rank, entry.name, entry.player, entry.seconds, entry.objects,
                             entry.endedMs, "/v1/replays/" + entry.runId});
    return Html(200, RenderBoardPage(data, language), language);
}
