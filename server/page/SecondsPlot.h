#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct PlotPoint {
    std::int64_t endedMs = 0;
    int seconds = 0;
    bool verified = false;
};

// A player's seconds over time as inline SVG: verified runs joined by a line, the others as
// hollow dots. `label` names the plot for readers (plain text; escaped here). Empty when there
// is nothing to draw.
QString SecondsPlot(const std::vector<PlotPoint> &points, const QString &label);
