#pragma once

#include <QString>
#include <string>
#include <vector>

// What the board's page shows; filled by the API from the store, rendered here alone.
struct BoardPageData {
    struct Row {
        int rank = 0;
        QString name;
        int seconds = 0;
        int objects = 0;
        std::string date;   // UTC, ISO 8601
        std::string replay; // the path that downloads the run's replay
    };
    QString title = QStringLiteral("Morvane: the world table");
    std::vector<Row> rows;
    int page = 1;
    bool hasNext = false;
};

std::string RenderBoardPage(const BoardPageData &data);

// For text and attribute values alike.
QString HtmlEscaped(const QString &text);
