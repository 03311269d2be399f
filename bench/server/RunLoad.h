#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <cstdint>
#include <string>
#include <vector>

// A real game to send as a player's run: its replay and what the game showed at its end.
struct BenchGame {
    QByteArray replay;
    std::uint64_t seed = 0; // the replay's own
    int seconds = 0, objects = 0;
};

// Real games of `seconds` seconds, lost by leaving the playground then, each from its own
// seed: the game's own playground on the manual clock, recorded by its own recorder.
std::vector<BenchGame> RecordBenchGames(int count, int seconds);

// The suites' way to a ticket of a known game: its seed set to the game's, and its start
// moved to the game's length before `nowMs` (wall clock), as if the player had played it.
void ReadyTicketForGame(QSqlDatabase &db, const std::string &ticket, const BenchGame &game,
                        std::int64_t nowMs);

struct RunLoadFigures {
    int runs = 0;
    double submitSeconds = 0;  // the ends and replays sent, answered
    double decidedSeconds = 0; // from the first end sent to the last run decided
    int onBoard = 0, otherwise = 0, undecided = 0;
    int boardEntries = 0; // on /v1/boards/all's first page after
};

// Runs end to end against a server on loopback: players registered, then per run a ticket
// and its start, then its end with the replay, until every run is decided. The server draws
// a ticket's seed and the game plays from it; a benchmark cannot have the game play from a
// given seed, so the tickets are made ready for pre-recorded games the way the suites do,
// in the database (`database`, the server's): each ticket's seed set to its game's, and its
// start moved back by the game's length, as if the player had played it.
RunLoadFigures RunLoad(int port, Database &database, const std::vector<BenchGame> &games, int runs,
                       int clients);
