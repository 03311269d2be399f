#pragma once

#include "Html.h"
#include "PageFrame.h"
#include "PageLanguage.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// What a board's page shows; filled by the API from the store, rendered here alone.
struct BoardPageData {
    struct Row {
        int rank = 0;
        QString name;
        std::string player; // the key, for the link to the player's page
        int seconds = 0;
        int objects = 0;
        std::int64_t endedMs = 0;
        std::string replay; // the path that downloads the run's replay
    };
    PageTab board = PageTab::All;
    std::vector<Row> rows;
    int page = 1;
    bool hasNext = false;
};

std::string RenderBoardPage(const BoardPageData &data, const PageLanguage &language);

// "/players/<key>"
QString PlayerPath(const std::string &key);
