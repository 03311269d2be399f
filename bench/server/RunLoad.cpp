/*
 * Records real games and plays them against a running server as many clients at once, timing how
 * long the ends take to be accepted and the runs to be decided. The phases depend on each other:
 * players are registered, tickets issued and started, the tickets then changed in the database to
 * fit the recorded games, and only after that are the ends sent. Each phase spreads its work over
 * threads that have a connection each, and finishes before the next begins. Failed requests are
 * counted and reported on stderr, and the load goes on.
 */
#include "RunLoad.h"

#include "ClusterProcesses.h"
#include "LoopbackClient.h"
#include "RecordedGame.h"
#include "Replay.h"
#include "ServerTestSupport.h"
#include "core/Crypto.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One kept-alive connection of a client, made again from `source` (an address of
// 127.0.0.0/8) when a call comes from another: the server limits registrations and tickets
// per client address, so each player sends those from an address of its own.
class Connection {
  public:
    // The first client has no source address; a call that names one replaces it before sending.
    explicit Connection(int port) : port_(port), client_(std::make_unique<Client>(port)) {}
    Reply Call(const TestPlayer &player, const std::string &method, const std::string &target,
               const std::string &body = {}, std::uint32_t source = 0) {
        if (source != source_) {
            source_ = source;
            client_ = std::make_unique<Client>(port_, source_);
        }
        // The authorization is made from the same method, target and body that are sent, and from
        // the current time, so the request has to be put together anew for each call.
        const std::string bytes =
            method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
            "Authorization: " + player.Authorization(method, target, body, NowSeconds()) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        Reply reply;
        // A failed call is not sent again. The caller gets a reply with nothing filled in, and the
        // new connection serves the next call.
        if (!client_->Send(bytes)) return Reconnected(reply);
        const std::string response = client_->Response(30000);
        if (response.rfind("HTTP/1.1 ", 0) != 0) return Reconnected(reply);
        // In "HTTP/1.1 201 Created" the status starts at index 9 and has three digits, giving 201.
        reply.status = std::stoi(response.substr(9, 3));
        const std::size_t end = response.find("\r\n\r\n");
        if (end != std::string::npos) reply.body = response.substr(end + 4);
        return reply;
    }

  private:
    Reply Reconnected(Reply reply) {
        // The old connection cannot be kept: an answer that arrives late would be read as the
        // answer to the next request.
        client_ = std::make_unique<Client>(port_, source_);
        return reply;
    }
    int port_;
    std::uint32_t source_ = 0;
    std::unique_ptr<Client> client_;
};

// A body that is not a JSON object gives an empty object, so its fields read as an empty string or
// array.
QJsonObject Json(const std::string &body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// `work(i, connection)` for i in [0, count), over `clients` threads; the failures counted.
int Parallel(int port, int count, int clients, const std::function<bool(int, Connection &)> &work) {
    // The shared counter hands each index to exactly one thread, and a fast thread simply takes
    // more of them.
    std::atomic<int> next{0}, failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            Connection connection(port);
            // With 3 items and 2 threads, 0, 1 and 2 are worked on once; each thread then draws a
            // number of 3 or more and stops.
            for (int i = next++; i < count; i = next++)
                if (!work(i, connection)) ++failures;
        });
    // The threads use the counters and `work` by reference, so they must end before this function
    // returns.
    for (std::thread &thread : threads)
        thread.join();
    return failures;
}

int CountRuns(Database &database, const QString &condition) {
    int count = 0;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT COUNT(*) FROM runs WHERE " + condition);
        if (query.next()) count = query.value(0).toInt();
    });
    return count;
}

} // namespace

// Can return fewer games than asked for, or none, when the seeds run out.
std::vector<BenchGame> RecordBenchGames(int count, int seconds) {
    std::vector<BenchGame> games;
    // The pointer wanders in a corner: some seeds' balls never reach it in time.
    for (std::uint64_t seed = 1; int(games.size()) < count && seed < 4000; ++seed) {
        RecordedGameOptions options;
        options.seed = seed;
        options.path = {{12, 12}, {20, 14}, {14, 22}, {12, 12}};
        options.stepMs = 2000;
        options.end = RecordedGameOptions::End::Leave;
        options.endAtMs = seconds * 1000;
        RecordedGameOutcome outcome;
        const QByteArray replay = RecordGame(options, &outcome);
        // Keeps only games that reached the full length: for 10 s, one ended by a ball after 7 s
        // is dropped and the next seed is tried.
        if (!outcome.lost || outcome.seconds < seconds) continue;
        const TReplayFile file = ParseReplay(replay);
        games.push_back({replay, file.replay.Seed, outcome.seconds, outcome.objects});
    }
    return games;
}

void ReadyTicketForGame(QSqlDatabase &db, const std::string &ticket, const BenchGame &game,
                        std::int64_t nowMs) {
    // The values are bound in the order of the question marks. `started` is in milliseconds: a 10
    // s game puts it 10000 before nowMs.
    Execute(db, "UPDATE tickets SET seed = ?, started = ? WHERE id = ?",
            {static_cast<qint64>(game.seed), qint64(nowMs - game.seconds * 1000LL),
             QString::fromStdString(ticket)});
}

RunLoadFigures RunLoad(int port, Database &database, const std::vector<BenchGame> &games, int runs,
                       int clients) {
    RunLoadFigures figures;
    // There must be at least one game, since the number of games is a divisor here and below.
    const int perPlayer = int(games.size());
    // Rounded up: 45 runs of 20 games need (45 + 19) / 20 = 3 players, the last with 5 runs. No
    // player thus sends the same game twice.
    const int playerCount = (runs + perPlayer - 1) / perPlayer;
    std::vector<TestPlayer> players(static_cast<std::size_t>(playerCount));
    int failed = Parallel(port, playerCount, clients, [&](int i, Connection &connection) {
        // The piece of the key tells apart the names of players with the same index when the load
        // is run again on one database.
        const std::string body = "{\"name\": \"Bench " + std::to_string(i) + " " +
                                 players[std::size_t(i)].Key().substr(0, 8) + "\"}";
        return connection
                   .Call(players[std::size_t(i)], "POST", "/v1/players", body, ClientSource(i))
                   .status == 201;
    });
    if (failed) std::fprintf(stderr, "server-bench: %d players were not registered\n", failed);

    // Run i: player i / perPlayer plays game i % perPlayer.
    std::vector<std::string> tickets(static_cast<std::size_t>(runs));
    failed = Parallel(port, runs, clients, [&](int i, Connection &connection) {
        const TestPlayer &player = players[std::size_t(i / perPlayer)];
        const std::uint32_t source = ClientSource(i / perPlayer);
        const Reply ticket = connection.Call(player, "POST", "/v1/tickets", {}, source);
        if (ticket.status != 201) return false;
        // Each thread writes only the element of its own index and the vector keeps its size, so
        // no lock is needed.
        tickets[std::size_t(i)] = Json(ticket.body).value("ticket").toString().toStdString();
        return connection
                   .Call(player, "POST", "/v1/tickets/" + tickets[std::size_t(i)] + "/start", {},
                         source)
                   .status == 200;
    });
    if (failed) std::fprintf(stderr, "server-bench: %d tickets were not started\n", failed);

    // The suites' way to a ticket of a known game: its seed, and the start the game's length
    // before its end (the ends are sent within seconds from now).
    const std::int64_t nowMs = NowSeconds() * 1000;
    // Comes after the tickets are started and before the clock, so this preparation is not in the
    // measured times.
    database.Transaction([&](QSqlDatabase &db) {
        for (int i = 0; i < runs; ++i)
            ReadyTicketForGame(db, tickets[std::size_t(i)], games[std::size_t(i % perPlayer)],
                               nowMs);
    });

    const QString decided = QStringLiteral("state NOT IN ('queued', 'awaiting-replay')");
    // Runs decided before this load are subtracted below, so the database may already hold some.
    const int decidedBefore = CountRuns(database, decided);
    QElapsedTimer clock;
    clock.start();
    failed = Parallel(port, runs, clients, [&](int i, Connection &connection) {
        const BenchGame &game = games[std::size_t(i % perPlayer)];
        const std::string replay = game.replay.toStdString();
        // The hash is taken from the very bytes sent as the body, and the length and objects are
        // those the recorded game ended with.
        const std::string target = "/v1/runs?seconds=" + std::to_string(game.seconds) +
                                   "&objects=" + std::to_string(game.objects) +
                                   "&sha256=" + crypto::Sha256Hex(replay) +
                                   "&ticket=" + tickets[std::size_t(i)];
        return connection.Call(players[std::size_t(i / perPlayer)], "POST", target, replay)
                   .status == 200;
    });
    if (failed) std::fprintf(stderr, "server-bench: %d ends were not taken\n", failed);
    // The clock is not restarted after this, so decidedSeconds includes the sending. Runs whose
    // end was not taken are left out of the wait that follows, as they will not be decided.
    figures.submitSeconds = double(clock.nsecsElapsed()) / 1e9;
    // Bounded: a run the verifiers cannot decide within two minutes counts as undecided.
    while (clock.elapsed() < 120000 && CountRuns(database, decided) - decidedBefore < runs - failed)
        QThread::msleep(5);
    figures.decidedSeconds = double(clock.nsecsElapsed()) / 1e9;
    figures.runs = runs;
    figures.onBoard = CountRuns(database, "state = 'board'");
    // With 100 runs, 40 decided before and 138 now, 98 are this load's and 2 are undecided. Ends
    // that were not taken are counted here too.
    figures.undecided = runs - (CountRuns(database, decided) - decidedBefore);
    figures.otherwise = runs - figures.onBoard - figures.undecided;
    const Reply board = Request(port, "GET", "/v1/boards/all");
    // A reply without entries counts as 0.
    figures.boardEntries = int(Json(board.body).value("entries").toArray().size());
    return figures;
}
