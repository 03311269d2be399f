/*
 * Sends batches of recorded games through the proxy from many threads, then checks the outcome
 * twice: by SQL in the database and by paging through the board. A ClusterBatch carries the state
 * from step to step: Prepare fills its players and tickets, Finish its run ids and end targets,
 * and the later checks read those, so Prepare and Finish come first. Worker threads write only to
 * the elements of their own index, in vectors sized beforehand, and count failures in atomics.
 * EveryRunVerifiedOnce puts the steps together and compares them with the verifiers' own counts.
 */
#include "ClusterLoad.h"

#include "core/Crypto.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// A body that is not a JSON object gives an empty object, whose fields read as empty strings, so
// callers look at the status too.
QJsonObject Json(const std::string &body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// Derived from the key alone, so CheckBoard can work out again the name Prepare registered without
// the batch storing it.
QString PlayerName(const TestPlayer &player) {
    return "Cluster " + QString::fromStdString(player.Key().substr(0, 12));
}

} // namespace

ClusterLoad::ClusterLoad(Database &database, const std::vector<BenchGame> &games, Endpoint proxy,
                         std::function<std::uint32_t(int)> source)
    : database_(database), games_(games), proxy_(proxy), source_(std::move(source)) {}

// The threads draw indices from one shared counter, so each index is worked once, in no fixed
// order, and a slow request holds up only its own thread. Returns after all of them are joined;
// `work` must stand being called from several threads at once.
void ClusterLoad::Parallel(int count, int clients, const std::function<void(int)> &work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    for (std::thread &thread : threads)
        thread.join();
}

// Runs a and b give "id IN ('a','b')". The batch needs at least one run, as PostgreSQL accepts no
// empty IN list.
QString ClusterLoad::Mine(const ClusterBatch &batch) {
    QStringList ids;
    for (const std::string &id : batch.runIds)
        ids << "'" + QString::fromStdString(id) + "'";
    return "id IN (" + ids.join(',') + ")";
}

// Up to 50 attempts with 100 ms between them, so about 5 s of pauses on top of the time the
// transactions take.
int ClusterLoad::CountRuns(const QString &condition) {
    int count = -1;
    // Across a restart of PostgreSQL the first transaction on the old connection fails.
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            database_.Transaction([&](QSqlDatabase &db) {
                QSqlQuery query = Execute(db, "SELECT COUNT(*) FROM runs WHERE " + condition);
                if (query.next()) count = query.value(0).toInt();
            });
            return count;
        } catch (const DatabaseError &) {
            QThread::msleep(100);
        }
    }
    return count;
}

int ClusterLoad::Prepare(ClusterBatch &batch, int runs) {
    // Reserves a range of client indices: after a batch of 100 at base 0 the next one starts at
    // base 100, so batches ask `source_` for different clients.
    batch.base = nextClient_;
    nextClient_ += runs;
    // Sized before the threads start, because growing a vector while others write to its elements
    // would move them.
    batch.players.resize(std::size_t(runs));
    batch.tickets.resize(std::size_t(runs));
    batch.runIds.resize(std::size_t(runs));
    batch.ends.resize(std::size_t(runs));
    std::atomic<int> failed{0};
    Parallel(runs, 16, [&](int i) {
        const TestPlayer &player = batch.players[std::size_t(i)];
        const std::uint32_t source = source_(batch.base + i);
        const Reply registered =
            CallThrough(proxy_, source, &player, "POST", "/v1/players",
                        "{\"name\": \"" + PlayerName(player).toStdString() + "\"}");
        // A retry after an answer lost finds the key registered already.
        if (registered.status != 201 &&
            Json(registered.body).value("error").toString() != "key-has-name") {
            ++failed;
            return;
        }
        const Reply ticket = CallThrough(proxy_, source, &player, "POST", "/v1/tickets");
        const std::string id = Json(ticket.body).value("ticket").toString().toStdString();
        if (ticket.status != 201 ||
            CallThrough(proxy_, source, &player, "POST", "/v1/tickets/" + id + "/start").status !=
                200) {
            ++failed;
            return;
        }
        batch.tickets[std::size_t(i)] = id;
    });
    // Tickets are changed only when every player got one; a failed index has left an empty ticket
    // id behind.
    if (failed > 0) return failed;
    // As the suites do for a recorded game: the ticket's seed is the game's, and it was
    // started the game's length ago.
    const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
    // Run i plays game i modulo the number of games: with 3 games, run 4 gets game 1. Finish and
    // SendEndsAgain use the same rule and must keep to it, or a ticket would be ended with another
    // game's replay.
    database_.Transaction([&](QSqlDatabase &db) {
        for (int i = 0; i < runs; ++i)
            ReadyTicketForGame(db, batch.tickets[std::size_t(i)],
                               games_[std::size_t(i) % games_.size()], nowMs);
    });
    return 0;
}

int ClusterLoad::Finish(ClusterBatch &batch, const std::function<void()> &during) {
    const int runs = int(batch.players.size());
    std::atomic<int> failed{0};
    // The clients on threads of their own; the fault, which starts and stops processes, on
    // this one, which owns them.
    std::thread clients([&] {
        Parallel(runs, 16, [&](int i) {
            const BenchGame &game = games_[std::size_t(i) % games_.size()];
            const std::string replay = game.replay.toStdString();
            const std::string target = "/v1/runs?seconds=" + std::to_string(game.seconds) +
                                       "&objects=" + std::to_string(game.objects) +
                                       "&sha256=" + crypto::Sha256Hex(replay) +
                                       "&ticket=" + batch.tickets[std::size_t(i)];
            const Reply ended = CallThrough(proxy_, source_(batch.base + i),
                                            &batch.players[std::size_t(i)], "POST", target, replay);
            if (ended.status != 200) {
                ++failed;
                return;
            }
            // Kept for the checks: the run id to find the row by, and below it the exact target,
            // ticket and hash included, for SendEndsAgain to repeat.
            batch.runIds[std::size_t(i)] = Json(ended.body).value("run").toString().toStdString();
            batch.ends[std::size_t(i)] = target;
        });
    });
    if (during) during();
    // Joined before `failed` is read, so the count is final and the batch is no longer being
    // written.
    clients.join();
    return failed;
}

// Repeats target and replay unchanged and expects 200 with the run id from the first time; a new
// id for the same ticket counts as a difference.
int ClusterLoad::SendEndsAgain(const ClusterBatch &batch) {
    std::atomic<int> differ{0};
    Parallel(int(batch.players.size()), 16, [&](int i) {
        const BenchGame &game = games_[std::size_t(i) % games_.size()];
        const Reply again =
            CallThrough(proxy_, source_(batch.base + i), &batch.players[std::size_t(i)], "POST",
                        batch.ends[std::size_t(i)], game.replay.toStdString());
        if (again.status != 200 ||
            Json(again.body).value("run").toString().toStdString() != batch.runIds[std::size_t(i)])
            ++differ;
    });
    return differ;
}

bool ClusterLoad::AllDecided(const ClusterBatch &batch, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    const QString mine = Mine(batch);
    while (!deadline.hasExpired()) {
        // A count of -1 from an unreachable database equals no batch size, so it only leads to
        // another poll.
        if (CountRuns(mine + " AND state NOT IN ('queued', 'awaiting-replay')") ==
            int(batch.runIds.size()))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The database comes first: a run missing there is reported at once, without the 20 s given to the
// board to catch up.
QString ClusterLoad::CheckBoard(const ClusterBatch &batch) {
    QSet<QString> names;
    for (const TestPlayer &player : batch.players)
        names.insert(PlayerName(player));
    // A row counts once however often its id is listed, so two ends answered with one run id would
    // leave this short of the batch size.
    const int onBoard = CountRuns(Mine(batch) + " AND state = 'board'");
    if (onBoard != int(batch.runIds.size()))
        return QStringLiteral("%1 of %2 runs on the board in the database")
            .arg(onBoard)
            .arg(batch.runIds.size());
    // Verified elsewhere, a run shows on a server's board within a second or so (API.md).
    QHash<QString, int> seen;
    QDeadlineTimer deadline(20000);
    do {
        // Each round reads the whole board anew; names kept from the round before would be counted
        // twice.
        seen.clear();
        std::string next = "/v1/boards/all";
        // Follows `next` while the answer says `more`; the limit of 1000 pages ends the walk even
        // if the links went round in a circle.
        for (int page = 0; page < 1000 && !next.empty(); ++page) {
            const Reply board = CallThrough(proxy_, 0, nullptr, "GET", next);
            if (board.status != 200)
                return QStringLiteral("the board answered %1").arg(board.status);
            const QJsonObject object = Json(board.body);
            for (const QJsonValue entry : object.value("entries").toArray()) {
                const QString name = entry.toObject().value("name").toString();
                if (names.contains(name)) ++seen[name];
            }
            next = object.value("more").toBool() ? object.value("next").toString().toStdString()
                                                 : std::string();
        }
        // Stops once each name was seen at least once; whether one was seen more often is judged
        // after the loop.
        if (seen.size() == names.size()) break;
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    if (seen.size() != names.size())
        return QStringLiteral("%1 of %2 players on the board").arg(seen.size()).arg(names.size());
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() != 1) return it.key() + QStringLiteral(" is on the board more than once");
    return {};
}

// Both verifiers are stopped when this gets through, so a caller needing them again has to start
// them. The QTest macros return from this function only, not from its caller.
void EveryRunVerifiedOnce(ClusterLoad &load, ClusterProcess &first, ClusterProcess &second,
                          int runs, const char *label) {
    QElapsedTimer clock;
    clock.start();
    ClusterBatch batch;
    QCOMPARE(load.Prepare(batch, runs), 0);
    const double prepared = double(clock.nsecsElapsed()) / 1e9;
    QCOMPARE(load.Finish(batch), 0);
    const double ended = double(clock.nsecsElapsed()) / 1e9;
    QVERIFY(load.AllDecided(batch, 120000));
    std::printf("%s: %d runs: players, tickets and starts in %.1f s, ends in %.1f s, all "
                "verified after %.1f s\n",
                label, runs, prepared, ended - prepared, double(clock.nsecsElapsed()) / 1e9);
    // Stopped before DecidedHere is asked, as that count is read from what a verifier writes on
    // stopping.
    QVERIFY(first.Terminate());
    QVERIFY(second.Terminate());
    // Each verified once: what the two verifiers decided adds up, and nobody took one twice.
    QCOMPARE(first.DecidedHere() + second.DecidedHere(), runs);
    // The sum alone would also hold at 100 + 0, with one verifier idle the whole time.
    QVERIFY2(first.DecidedHere() > 0 && second.DecidedHere() > 0, "both verifiers took runs");
    // Catches a run that was taken more than once but decided only once, which the sum cannot
    // show.
    QCOMPARE(load.CountRuns(ClusterLoad::Mine(batch) + " AND attempts <> 1"), 0);
    QCOMPARE(load.CheckBoard(batch), QString());
}
