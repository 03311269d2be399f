#pragma once

#include "PageLanguage.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// A player's page: their latest runs, each verified or not and why, and their seconds over
// time.
struct PlayerPageData {
    struct Run {
        std::string state; // as stored (run_state)
        std::string reason;
        int seconds = 0;
        int objects = 0;
        std::int64_t endedMs = 0;
        std::string replay; // a download path, only for runs on the boards
    };
    QString name;
    std::vector<Run> runs; // newest first
};

std::string RenderPlayerPage(const PlayerPageData &data, const PageLanguage &language);
// The answer to a player that is not there (never was, or deleted).
std::string RenderNoPlayerPage(const PageLanguage &language);
