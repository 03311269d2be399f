/*
 * Answers the server's HTTP requests: pages, boards and replays without a signature, then players,
 * tickets and runs, which must pass Authenticate first. Handle matches the path in a fixed order,
 * returns at the first match and turns a standard exception into a 503. Boards go from Board to
 * the cache and, when no usable answer is kept, through Make to MakeBoard; a stale answer is
 * handed out while boardMaker_ runs Make behind it. Request threads and that thread share store_
 * and boardCache_.
 */
#include "Api.h"

#include "BoardCache.h"
#include "Boards.h"
#include "PageRoutes.h"
#include "PlayerBody.h"
#include "RequestTarget.h"
#include "TaskThread.h"
#include "core/Crypto.h"
#include "core/Names.h"
#include "core/RequestSignature.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

// With pages of 100 the last offset is 9,999,900, well within an int. The bad-query message in
// Handle spells this number out, so the two must change together.
constexpr int largestPage = 100000;
// The most runs a player's own history asks the store for; that route has no paging.
constexpr int historyLength = 100;
const std::string replayType = "application/x-morvane-replay";

ApiResponse Json(int status, const QJsonObject &object) {
    ApiResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return response;
}

QString Q(const std::string &text) {
    return QString::fromStdString(text);
}

// Reads a whole decimal number in least..most. Empty text, trailing characters ("12x"), a leading
// "+" and values too large for an int give nothing; leading zeros pass, so "007" is 7.
std::optional<int> Number(const std::string &text, int least, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || value < least ||
        value > most)
        return std::nullopt;
    return value;
}

// Ids of runs and tickets are 16 bytes in hex, so 32 digits. Handle checks this before it asks the
// store for an id taken from the request.
bool IsId(const std::string &text) {
    return crypto::FromHex(text, 16).has_value();
}

// True when no parameter falls outside the allowed names, so an empty query passes. It does not
// ask for presence: /v1/runs checks its required parameters itself.
bool OnlyParameters(const RequestTarget &target, std::initializer_list<const char *> allowed) {
    return std::all_of(target.query.begin(), target.query.end(), [&](const auto &item) {
        return std::any_of(allowed.begin(), allowed.end(),
                           [&](const char *name) { return item.first == name; });
    });
}

// The one shape in which a run is shown, shared by the history, the submission and the single run.
// on_board is derived from the state, so the two cannot disagree.
QJsonObject RunJson(const Store::RunView &run) {
    return {{"run", Q(run.id)},
            {"state", Q(run.state)},
            {"reason", Q(run.reason)},
            {"seconds", run.seconds},
            {"objects", run.objects},
            {"date", Q(UtcDate(run.endedMs))},
            {"replay_received", run.hasReplay},
            {"on_board", run.state == run_state::board}};
}

// Must match the /v1/replays/ID route in Handle, since board entries send clients there.
std::string ReplayPath(const std::string &runId) {
    return "/v1/replays/" + runId;
}

} // namespace

ApiResponse ErrorResponse(int status, const std::string &code, const std::string &message) {
    return Json(status, {{"error", QJsonObject{{"code", Q(code)}, {"message", Q(message)}}}});
}

// store_ is declared before clock_ and so is built first, from a clock not yet moved from.
// Reordering these members in the class would hand the store an emptied clock.
Api::Api(Database &database, Clock clock, std::function<void()> runQueued)
    : database_(database), store_(database, clock), clock_(std::move(clock)),
      runQueued_(std::move(runQueued)), boardCache_(std::make_unique<BoardCache>()),
      boardMaker_(std::make_unique<TaskThread>()) {}

// Defined here because the header only declares BoardCache and TaskThread, and a unique_ptr needs
// the complete type to delete it.
Api::~Api() {
    // Tasks posted by Board hold `this` and use store_, clock_ and boardCache_, so the thread has
    // to go while those still exist.
    boardMaker_.reset();
}

// Just the two requests that can carry a replay get the large limit: POST /v1/runs and PUT
// /v1/runs/ID/replay. The query is cut off first, so "/v1/runs?seconds=5" counts as "/v1/runs";
// without a "?" the whole target is the path.
std::size_t Api::BodyLimit(const std::string &method, const std::string &target) {
    const std::string path = target.substr(0, target.find('?'));
    if (method == "POST" && path == "/v1/runs") return replayLimit;
    const auto segments = PathSegments(path);
    if (method == "PUT" && segments.size() == 4 && segments[0] == "v1" && segments[1] == "runs" &&
        segments[3] == "replay")
        return replayLimit;
    return bodyLimit;
}

// Uses no store or clock, so the answer does not depend on the database.
ApiResponse Api::Health(const std::string &method) {
    if (method != "GET" && method != "HEAD")
        return ErrorResponse(405, "method-not-allowed", "this path takes another method");
    ApiResponse response;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "ok\n";
    return response;
}

namespace {

// Checks the request's signature; gives the key, or the error to answer with.
struct Signer {
    // Set only when refusal is empty; callers must look at refusal before they use it.
    std::string key;
    std::optional<ApiResponse> refusal;
};

// Checks run from cheap to costly: header, time and signature need no store. The nonce comes last,
// so a request refused earlier does not use one up. With newKeyAllowed, unknown and deleted keys
// pass as well, which lets Register give its own answer about them.
Signer Authenticate(Store &store, const Clock &clock, const ApiRequest &request,
                    bool newKeyAllowed) {
    Signer signer;
    if (request.authorization.empty()) {
        signer.refusal = ErrorResponse(401, "unsigned", "this request must be signed");
        return signer;
    }
    std::string error;
    const auto signature = ParseAuthorization(request.authorization, error);
    if (!signature) {
        signer.refusal = ErrorResponse(401, "bad-authorization", error);
        return signer;
    }
    // The clock gives milliseconds, the signature whole seconds. Both ends of the window are
    // accepted, and a client's clock may be ahead as well as behind.
    const std::int64_t nowSeconds = clock() / 1000;
    if (signature->time < nowSeconds - signatureWindowSeconds ||
        signature->time > nowSeconds + signatureWindowSeconds) {
        signer.refusal = ErrorResponse(401, "bad-time",
                                       "the request's time is more than 5 minutes from the "
                                       "server's (" +
                                           std::to_string(nowSeconds) + ")");
        return signer;
    }
    // Checked against the target exactly as sent, not the parsed path and query, since decoding
    // could change the bytes that were signed.
    if (!SignatureMatches(*signature, request.method, request.target, request.body)) {
        signer.refusal = ErrorResponse(401, "bad-signature", "the signature does not match");
        return signer;
    }
    const Store::KeyStatus status = store.Status(signature->keyHex);
    // A deleted key is refused everywhere; registration says so in its own words.
    if (status != Store::KeyStatus::Live && !newKeyAllowed) {
        signer.refusal = ErrorResponse(401, "unknown-key", "no player has this key");
        return signer;
    }
    // Kept until the time would be refused anyway.
    const std::int64_t expiresMs = (signature->time + signatureWindowSeconds + 1) * 1000;
    // The extra second covers the rounding of the clock: with a time of 1000 and a window of 300,
    // requests pass until 1300.999 s, and the nonce is kept until 1301 s. The nonce is spent even
    // if the request is later answered with an error, so a retry needs a new one.
    if (!store.UseNonce(signature->keyHex, signature->nonce, expiresMs)) {
        signer.refusal = ErrorResponse(401, "nonce-reused", "this nonce was used before");
        return signer;
    }
    signer.key = signature->keyHex;
    return signer;
}

} // namespace

// The order of the routes matters: the public ones come first, then a check that the path exists,
// then registration, which admits new keys, and last what needs a live player.
ApiResponse Api::Handle(const ApiRequest &request) {
    try {
        const auto target = ParseRequestTarget(request.target);
        if (!target) return ErrorResponse(400, "bad-query", "the query cannot be read");
        const std::string &path = target->path;
        const std::string &method = request.method;
        const auto segments = PathSegments(path);
        const auto wrongMethod = [] {
            return ErrorResponse(405, "method-not-allowed", "this path takes another method");
        };

        if (path == "/healthz") return Health(method);

        // Lets the HTML pages use the same cached Board as the JSON. It holds path by reference,
        // so it must not outlive this call.
        const auto boardPage = [this, &path](BoardKind kind, int number,
                                             const PageLanguage &language) {
            return Board(kind, language.Code().toStdString(), number, path);
        };
        // No value means that the path is not a page and the search goes on.
        if (auto page = PageRoute(store_, request, path, target->query, boardPage)) return *page;

        // Boards, as JSON.
        if (segments.size() == 3 && segments[0] == "v1" && segments[1] == "boards") {
            if (method != "GET" && method != "HEAD") return wrongMethod();
            const auto kind = BoardKindNamed(segments[2]);
            if (!kind) return ErrorResponse(404, "not-found", "there is no such board");
            if (!OnlyParameters(*target, {"page"}))
                return ErrorResponse(400, "bad-query", "a board takes only ?page=N");
            int pageNumber = 1;
            if (target->query.count("page")) {
                // Page 0, a negative page and "2x" are refused here, so the offset computed in
                // MakeBoard cannot be negative.
                const auto number = Number(target->query.at("page"), 1, largestPage);
                if (!number)
                    return ErrorResponse(400, "bad-query", "page is a number from 1 to 100000");
                pageNumber = *number;
            }
            // The empty language selects JSON; the page's callback above passes a language code
            // instead.
            return Board(*kind, {}, pageNumber, path);
        }

        if (segments.size() == 3 && segments[0] == "v1" && segments[1] == "replays") {
            if (method != "GET" && method != "HEAD") return wrongMethod();
            // A malformed id and a run without a replay to show get the same 404. The checked id
            // also goes into the file name below, where hex digits need no quoting.
            const auto replay = IsId(segments[2]) ? store_.BoardReplay(segments[2]) : std::nullopt;
            if (!replay) return ErrorResponse(404, "not-found", "no run on the boards has this id");
            ApiResponse response;
            response.contentType = replayType;
            response.body = replay->toStdString();
            response.headers.push_back(
                {"Content-Disposition",
                 "attachment; filename=\"morvane-" + segments[2] + ".morvane-replay\""});
            // A run's replay never changes; it only goes when its player does.
            response.headers.push_back({"Cache-Control", "public, max-age=3600"});
            return response;
        }

        // An unknown path is a 404 even without a signature. This list also guarantees the
        // segments that the code below indexes without a check, so a new signed route has to be
        // added here too.
        if (segments.empty() || segments[0] != "v1" ||
            !(path == "/v1/players" || path == "/v1/players/me" || path == "/v1/players/me/runs" ||
              path == "/v1/tickets" || path == "/v1/runs" ||
              (segments.size() == 4 && segments[1] == "tickets" && segments[3] == "start") ||
              (segments.size() == 3 && segments[1] == "runs") ||
              (segments.size() == 4 && segments[1] == "runs" && segments[3] == "replay")))
            return ErrorResponse(404, "not-found", "there is nothing at " + path);

        // Everything below is signed.
        if (path == "/v1/players") {
            if (method != "POST") return wrongMethod();
            // The only route that lets a key without a player through, since this is where a key
            // gets one.
            const Signer signer = Authenticate(store_, clock_, request, true);
            if (signer.refusal) return *signer.refusal;
            const auto sentName = PlayerBodyName(request.body);
            if (!sentName) return ErrorResponse(400, "bad-body", "the body is {\"name\": \"...\"}");
            const NameCheck name = CheckName(*sentName);
            // A readable body with an unacceptable name is a 422 with the reason, apart from the
            // 400 for a body that cannot be read.
            if (!name.ok) return ErrorResponse(422, "bad-name", name.reason.toStdString());
            switch (store_.Register(signer.key, name)) {
            case Store::Registration::Registered:
                return Json(201, {{"key", Q(signer.key)}, {"name", name.name}});
            case Store::Registration::KeyHasName:
                return ErrorResponse(409, "key-has-name", "this key has a name already");
            case Store::Registration::KeyDeleted:
                return ErrorResponse(409, "key-deleted", "this key's account was deleted");
            case Store::Registration::NameTaken:
                return ErrorResponse(409, "name-taken", "another player has this name");
            }
            // Reached only if Register gives a value the switch does not list.
            return ErrorResponse(500, "internal", "unexpected registration");
        }

        const Signer signer = Authenticate(store_, clock_, request, false);
        if (signer.refusal) return *signer.refusal;
        const std::string &key = signer.key;

        if (path == "/v1/players/me") {
            if (method == "GET") {
                const auto name = store_.Name(key);
                // Authenticate found the key live, but another request may have deleted the player
                // since then.
                if (!name) return ErrorResponse(401, "unknown-key", "no player has this key");
                return Json(200, {{"key", Q(key)}, {"name", *name}});
            }
            if (method == "DELETE") {
                store_.DeletePlayer(key);
                return Json(200, {{"deleted", true}});
            }
            return wrongMethod();
        }
        if (path == "/v1/players/me/runs") {
            if (method != "GET") return wrongMethod();
            QJsonArray runs;
            for (const auto &run : store_.History(key, historyLength))
                runs.append(RunJson(run));
            return Json(200, {{"runs", runs}});
        }
        if (path == "/v1/tickets") {
            if (method != "POST") return wrongMethod();
            const Store::Ticket ticket = store_.IssueTicket(key);
            // The seed goes out as a string to keep all its digits: many JSON readers turn numbers
            // into doubles, which are exact only up to 2^53.
            return Json(201, {{"ticket", Q(ticket.id)},
                              {"seed", Q(std::to_string(ticket.seed))},
                              {"expires", Q(UtcDate(ticket.issuedMs + ticketLifetimeMs))}});
        }
        // /v1/tickets itself has returned above, so this is /v1/tickets/ID/start and segments[2]
        // exists.
        if (segments[1] == "tickets") {
            if (method != "POST") return wrongMethod();
            const Store::Start start =
                IsId(segments[2]) ? store_.StartTicket(segments[2], key) : Store::Start::Unknown;
            switch (start) {
            case Store::Start::Started:
            // A repeated start gets the same 200 as the first, so a client that lost the answer
            // can simply ask again.
            case Store::Start::AlreadyStarted:
                return Json(200, {{"ticket", Q(segments[2])}, {"started", true}});
            case Store::Start::Unknown:
                return ErrorResponse(404, "unknown-ticket", "you have no ticket of this id");
            case Store::Start::Used:
                return ErrorResponse(409, "ticket-used", "the ticket was used already");
            case Store::Start::Expired:
                return ErrorResponse(409, "ticket-expired", "the ticket is older than 24 hours");
            }
            return ErrorResponse(500, "internal", "unexpected start");
        }
        if (path == "/v1/runs") {
            if (method != "POST") return wrongMethod();
            // ticket is the one optional parameter. The presence checks must come before the at()
            // calls below, which throw on a missing name and would turn a bad request into a 503.
            if (!OnlyParameters(*target, {"ticket", "seconds", "objects", "sha256"}) ||
                !target->query.count("seconds") || !target->query.count("objects") ||
                !target->query.count("sha256"))
                return ErrorResponse(400, "bad-query",
                                     "a run is ?seconds=S&objects=O&sha256=H[&ticket=T]");
            Store::Submission submission;
            submission.player = key;
            // Up to 31,536,000 seconds, a year of 365 days, and a million objects; zero is allowed
            // for both.
            const auto seconds = Number(target->query.at("seconds"), 0, 24 * 3600 * 365);
            const auto objects = Number(target->query.at("objects"), 0, 1000000);
            const std::string &sha = target->query.at("sha256");
            if (!seconds || !objects || !crypto::FromHex(sha, 32))
                return ErrorResponse(400, "bad-query",
                                     "seconds and objects are counts, sha256 64 lowercase hex "
                                     "digits");
            if (target->query.count("ticket")) {
                if (!IsId(target->query.at("ticket")))
                    return ErrorResponse(400, "bad-query", "a ticket is 32 lowercase hex digits");
                submission.ticket = target->query.at("ticket");
            }
            submission.seconds = *seconds;
            submission.objects = *objects;
            submission.replaySha256 = sha;
            // The replay may come with the run or later by PUT. With an empty body only its hash
            // is recorded, and the later upload is held to that hash.
            if (!request.body.empty()) {
                if (crypto::Sha256Hex(request.body) != sha)
                    return ErrorResponse(400, "replay-mismatch",
                                         "the replay's SHA-256 is not the one given");
                submission.replay = QByteArray::fromStdString(request.body);
            }
            const auto [run, created] = store_.Submit(submission);
            // Goes by the state, not by created, so sending a queued run again signals again. The
            // callback may be unset, and calling an empty std::function throws.
            if (run.state == run_state::queued && runQueued_) runQueued_();
            (void)created;
            // A new run and one already known get the same 200; the client reads the outcome from
            // the state.
            return Json(200, RunJson(run));
        }
        // /v1/runs/ID and /v1/runs/ID/replay
        const std::string &runId = segments[2];
        if (!IsId(runId)) return ErrorResponse(404, "unknown-run", "you have no run of this id");
        if (segments.size() == 4) {
            if (method != "PUT") return wrongMethod();
            // The hash is looked up with the signer's key, and the body is compared with it before
            // it is stored.
            const auto sha = store_.ReplaySha256(runId, key);
            if (!sha) return ErrorResponse(404, "unknown-run", "you have no run of this id");
            if (crypto::Sha256Hex(request.body) != *sha)
                return ErrorResponse(400, "replay-mismatch",
                                     "the replay's SHA-256 is not the run's");
            // Only a replay attached now signals the queue. Other outcomes are not errors here:
            // the answer below shows the run as it stands.
            if (store_.AttachReplay(runId, key, QByteArray::fromStdString(request.body)) ==
                    Store::Attach::Attached &&
                runQueued_)
                runQueued_();
        } else if (method != "GET") {
            return wrongMethod();
        }
        // GET and PUT both end here. The run is read after the upload, so the answer shows the
        // state it led to.
        const auto run = store_.Run(runId, key);
        if (!run) return ErrorResponse(404, "unknown-run", "you have no run of this id");
        return Json(200, RunJson(*run));
    } catch (const std::exception &error) {
        // The cause goes to stderr alone, with the target cut to 200 characters; the client gets a
        // general 503.
        std::fprintf(stderr, "morvane-server: %s %s: %s\n", request.method.c_str(),
                     request.target.substr(0, 200).c_str(), error.what());
        return ErrorResponse(503, "unavailable", "the server cannot answer now; try again later");
    }
}

ApiResponse Api::Board(BoardKind kind, const std::string &language, int pageNumber,
                       const std::string &path) {
    // The window's start is part of the key, so at midnight UTC the day board stops matching
    // yesterday's answer. For the all-time board it is constant.
    const std::int64_t windowFrom = WindowOf(kind, clock_()).fromMs;
    const BoardCache::Key key{static_cast<int>(kind), language, pageNumber, windowFrom};
    // Read before the query: a change while it runs leaves the answer kept as stale.
    const std::uint64_t generation = database_.BoardGeneration();
    BoardCache::Found found = boardCache_->Find(key, generation);
    // The task runs after this call may have returned, so it copies its arguments. It catches the
    // exception itself, as no request is waiting to be told; Make has already called Abandon by
    // then.
    if (found.remake)
        boardMaker_->Post([this, kind, language, pageNumber, windowFrom, path, generation] {
            try {
                Make(kind, language, pageNumber, windowFrom, path, generation);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "morvane-server: making the board %s again: %s\n",
                             path.c_str(), error.what());
            }
        });
    if (found.response) return std::move(*found.response);
    // Nothing usable is kept, so this request makes the answer itself. Find marks nothing in this
    // case, and several readers may do so at once.
    return Make(kind, language, pageNumber, windowFrom, path, generation);
}

ApiResponse Api::Make(BoardKind kind, const std::string &language, int pageNumber,
                      std::int64_t windowFrom, const std::string &path, std::uint64_t generation) {
    // Must be built exactly as in Board, or the answer would be kept where no reader looks.
    const BoardCache::Key key{static_cast<int>(kind), language, pageNumber, windowFrom};
    // The time taken decides in the cache how long the answer is given and whether a stale one may
    // be.
    const auto start = std::chrono::steady_clock::now();
    ApiResponse response;
    try {
        response = MakeBoard(kind, language, pageNumber, path);
    } catch (...) {
        // Without this the entry would stay marked as being remade, and readers would get the
        // stale answer with nobody told to replace it.
        boardCache_->Abandon(key);
        throw;
    }
    boardCache_->Keep(key, generation, response, std::chrono::steady_clock::now() - start);
    return response;
}

ApiResponse Api::MakeBoard(BoardKind kind, const std::string &language, int pageNumber,
                           const std::string &path) {
    if (!language.empty())
        return BoardPageResponse(store_, clock_, kind, pageNumber,
                                 ThePageLanguages().Named(QString::fromStdString(language)));
    const BoardWindow window = WindowOf(kind, clock_());
    // Page 3 starts at offset 200, and its first entry has rank 201.
    const int offset = (pageNumber - 1) * boardPageSize;
    auto entries = store_.Board(window.fromMs, window.toMs, offset, boardPageSize);
    // An entry beyond the page size shows that another page exists; it is dropped before the list
    // is built. A full last page of exactly 100 has no next.
    const bool more = entries.size() > std::size_t(boardPageSize);
    if (more) entries.resize(boardPageSize);
    QJsonArray list;
    int rank = offset;
    for (const auto &entry : entries)
        list.append(QJsonObject{{"rank", ++rank},
                                {"name", entry.name},
                                {"seconds", entry.seconds},
                                {"objects", entry.objects},
                                {"date", Q(UtcDate(entry.endedMs))},
                                {"replay", Q(ReplayPath(entry.runId))}});
    QJsonObject body{{"entries", list}, {"page", pageNumber}, {"more", more}};
    // path carries no query, so page is the only parameter of the link.
    if (more) body.insert("next", Q(path + "?page=" + std::to_string(pageNumber + 1)));
    return Json(200, body);
}
