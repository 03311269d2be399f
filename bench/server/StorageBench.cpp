#include "StorageBench.h"

#include "RecordedGame.h"
#include "Replay.h"
#include "RunLoad.h"
#include "ServerTestSupport.h"
#include "core/Names.h"
#include "store/Store.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// How the pointer goes in a recorded game.
enum class Pointer {
    Bench,  // the runs benchmark's: four points 2 s apart in a corner, then still
    Moving, // a player's: a new place every 20 ms all game long, round a loop in the corner
};

// Games of `seconds` seconds. The runs benchmark's games are kept to the seeds whose balls
// miss the corner; no seed's do for a minute, so these play in god mode, which keeps the
// game going and changes nothing in what its replay holds but the mode's flag.
std::vector<BenchGame> RecordStorageGames(int count, int seconds, Pointer pointer) {
    std::vector<BenchGame> games;
    for (std::uint64_t seed = 1; int(games.size()) < count && seed < 100; ++seed) {
        RecordedGameOptions options;
        options.seed = seed;
        options.godModeAtStart = true;
        if (pointer == Pointer::Bench) {
            options.path = {{12, 12}, {20, 14}, {14, 22}, {12, 12}};
            options.stepMs = 2000;
        } else {
            options.stepMs = 20;
            for (int step = 0; step < seconds * 1000 / options.stepMs; ++step) {
                const double angle = step * 0.05;
                options.path.append(QPoint(40 + int(std::lround(25 * std::cos(angle))),
                                           40 + int(std::lround(25 * std::sin(angle * 1.3)))));
            }
        }
        options.end = RecordedGameOptions::End::Leave;
        options.endAtMs = seconds * 1000;
        RecordedGameOutcome outcome;
        const QByteArray replay = RecordGame(options, &outcome);
        if (outcome.seconds < seconds) continue;
        const TReplayFile file = ParseReplay(replay);
        games.push_back({replay, file.replay.Seed, outcome.seconds, outcome.objects});
    }
    return games;
}

// What the database holds, in bytes: in all, and by table with its indexes (and, on
// PostgreSQL, its TOAST, where replays go).
struct Footprint {
    std::int64_t total = 0;
    std::int64_t runs = 0, tickets = 0;
};

// On PostgreSQL after VACUUM: what runs cost once autovacuum has been by, the dead versions
// that the queue's updates left (a run's row is written three times) free for the next rows
// but still held; or, `compacted`, after VACUUM FULL, each row once.
Footprint Measure(Database &database, bool compacted = false) {
    Footprint f;
    if (database.IsPostgresql()) {
        QSqlDatabase db = database.Connection();
        ExecuteDirect(db, compacted ? "VACUUM FULL" : "VACUUM");
        database.Transaction([&](QSqlDatabase &tx) {
            QSqlQuery query = Execute(tx, "SELECT pg_database_size(current_database()), "
                                          "pg_total_relation_size('runs'), "
                                          "pg_total_relation_size('tickets')");
            if (!query.next()) return;
            f.total = query.value(0).toLongLong();
            f.runs = query.value(1).toLongLong();
            f.tickets = query.value(2).toLongLong();
        });
        return f;
    }
    QSqlDatabase db = database.Connection();
    ExecuteDirect(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    database.Transaction([&](QSqlDatabase &tx) {
        QSqlQuery pages = Execute(tx, "SELECT page_count * page_size, freelist_count * page_size "
                                      "FROM pragma_page_count, pragma_freelist_count, "
                                      "pragma_page_size");
        if (pages.next()) f.total = pages.value(0).toLongLong() - pages.value(1).toLongLong();
        pages.finish();
        // Each table's pages and its indexes', where SQLite is built with dbstat (Debian's is).
        QSqlQuery tables(tx);
        if (!tables.exec("SELECT m.tbl_name, SUM(s.pgsize) FROM dbstat s JOIN sqlite_schema m "
                         "ON m.name = s.name GROUP BY m.tbl_name"))
            return;
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            if (table == "runs") f.runs = tables.value(1).toLongLong();
            if (table == "tickets") f.tickets = tables.value(1).toLongLong();
        }
    });
    return f;
}

// `runs` runs of these games stored as the server stores a verified run: a ticket issued and
// started, the end with its replay, claimed by a verifier and put on the board. Each player
// plays each game once (a player cannot send one replay twice).
bool StoreRuns(Database &database, const char *pointer, const std::vector<BenchGame> &games,
               int runs) {
    Store store(database, WallClock());
    const int playerCount = (runs + int(games.size()) - 1) / int(games.size());
    std::vector<TestPlayer> players(static_cast<std::size_t>(playerCount));
    for (int i = 0; i < playerCount; ++i)
        store.Register(players[std::size_t(i)].Key(),
                       CheckName(QStringLiteral("Storage %1").arg(i)));
    const Footprint before = Measure(database);
    for (int i = 0; i < runs; ++i) {
        const TestPlayer &player = players[std::size_t(i) / games.size()];
        const BenchGame &game = games[std::size_t(i) % games.size()];
        const Store::Ticket ticket = store.IssueTicket(player.Key());
        store.StartTicket(ticket.id, player.Key());
        Store::Submission run;
        run.player = player.Key();
        run.ticket = ticket.id;
        run.seconds = game.seconds;
        run.objects = game.objects;
        run.replay = game.replay;
        run.replaySha256 = crypto::Sha256Hex(game.replay.toStdString());
        store.Submit(run);
        const auto job = store.Claim(60000);
        if (!job || !store.Finish(*job, {run_state::board, "", false}, 0)) return false;
    }
    const Footprint after = Measure(database);
    const Footprint compacted = database.IsPostgresql() ? Measure(database, true) : Footprint{};
    double replayBytes = 0;
    for (int i = 0; i < runs; ++i)
        replayBytes += double(games[std::size_t(i) % games.size()].replay.size());
    const auto per = [runs](std::int64_t from, std::int64_t to) {
        return double(to - from) / double(runs);
    };
    std::printf("%-10s %3d s, pointer %-16s runs=%4d  replay %6.0f B  per run: %7.0f B in all "
                "(runs %7.0f B with indexes%s, tickets %4.0f B)",
                database.IsPostgresql() ? "postgresql" : "sqlite", games.front().seconds, pointer,
                runs, replayBytes / runs, per(before.total, after.total),
                per(before.runs, after.runs), database.IsPostgresql() ? " and TOAST" : "",
                per(before.tickets, after.tickets));
    if (database.IsPostgresql())
        std::printf("; compacted: runs %7.0f B, tickets %4.0f B", per(before.runs, compacted.runs),
                    per(before.tickets, compacted.tickets));
    std::printf("\n");
    return true;
}

} // namespace

bool StorageBench(bool quick, const char *only) {
    struct Games {
        const char *pointer;
        int seconds;
        std::vector<BenchGame> games;
        int runs;
    };
    std::vector<Games> sets;
    QElapsedTimer clock;
    clock.start();
    // The runs benchmark's own 10-second games, as they are, beside the god-mode ones.
    sets.push_back({"bench, as --runs", 10, RecordBenchGames(8, 10), 2000});
    for (const int seconds : {10, 60, 300}) {
        const int runs = seconds == 300 ? 1000 : 2000;
        sets.push_back({"bench, god mode", seconds,
                        RecordStorageGames(seconds == 300 ? 2 : 4, seconds, Pointer::Bench), runs});
        sets.push_back({"moving, god mode", seconds,
                        RecordStorageGames(seconds == 300 ? 2 : 4, seconds, Pointer::Moving),
                        runs});
    }
    for (const Games &set : sets)
        if (set.games.empty()) {
            std::fprintf(stderr, "server-bench: no %d-second game (%s)\n", set.seconds,
                         set.pointer);
            return false;
        }
    std::printf("== storage per run: games recorded in %.1f s; each run stored as the server "
                "stores a verified one (ticket, start, end with the replay, claimed, on the "
                "board); measured after (SQLite: pages in use after a checkpoint, by dbstat; "
                "PostgreSQL: pg_total_relation_size after VACUUM, and after VACUUM FULL)\n",
                double(clock.elapsed()) / 1000);
    std::unique_ptr<PostgresInstance> postgres;
    QTemporaryDir folder;
    int files = 0;
    for (const bool postgresql : {false, true}) {
        if (only && std::strcmp(only, postgresql ? "postgresql" : "sqlite") != 0) continue;
        QString error;
        if (postgresql) {
            postgres = std::make_unique<PostgresInstance>();
            if (!postgres->Start(error)) {
                std::fprintf(stderr, "server-bench: %s\n", qPrintable(error));
                return false;
            }
        }
        for (const Games &set : sets) {
            const QString url =
                postgresql ? postgres->NewDatabaseUrl()
                           : QStringLiteral("sqlite:%1/%2.sqlite").arg(folder.path()).arg(++files);
            Database database(*ParseDatabaseUrl(url, error));
            database.Open();
            if (!StoreRuns(database, set.pointer, set.games, quick ? set.runs / 10 : set.runs))
                return false;
        }
    }
    return true;
}
