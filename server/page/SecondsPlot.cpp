/*
 * Draws runs as an SVG chart, time running to the right and seconds upwards. SecondsPlot sorts a
 * copy of the points, derives both scales from them, then writes axis, date labels, line and dots.
 * That order matters, because SVG paints later elements over earlier ones. Colours and stroke
 * widths come from the page's style sheet through the class names, so the markup carries only
 * geometry and text.
 */
#include "SecondsPlot.h"

#include "Html.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace {

// Units of the viewBox, not screen pixels; the style sheet scales the drawing to the page. The
// margins leave 640 - 56 - 16 = 568 by 240 - 14 - 30 = 196 for the plot itself, with the seconds'
// labels at the left and the dates below.
constexpr double width = 640, height = 240;
constexpr double left = 56, right = 16, top = 14, bottom = 30;

// The smallest of 1, 2, 5 × 10^k at or above `value`: the top of the seconds' axis.
int RoundTop(int value) {
    // For 130 the candidates run 1, 2, 5, 10, 20, 50, 100, 200, and 200 is returned. Any value of
    // 1 or less gives 1.
    int step = 1;
    while (true) {
        for (const int factor : {1, 2, 5})
            if (step * factor >= value) return step * factor;
        if (step > 100000000) return value;
        step *= 10;
    }
}

QString Day(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// QString::number ignores the user's locale, so the decimal sign is a point, as SVG needs; a comma
// would split one coordinate into two.
QString Number(double value) {
    return QString::number(value, 'f', 1);
}

} // namespace

QString SecondsPlot(const std::vector<PlotPoint> &unsorted, const QString &label) {
    if (unsorted.empty()) return {};
    std::vector<PlotPoint> points = unsorted;
    // The line joins points in this order, so they must go by time. Runs that ended in the same
    // millisecond keep the order they came in.
    std::stable_sort(points.begin(), points.end(),
                     [](const PlotPoint &a, const PlotPoint &b) { return a.endedMs < b.endedMs; });
    const std::int64_t first = points.front().endedMs, last = points.back().endedMs;
    // Starting at 1 keeps topSeconds above zero even when each run has 0 seconds; y divides by it.
    int most = 1;
    for (const PlotPoint &point : points)
        most = std::max(most, point.seconds);
    const int topSeconds = RoundTop(most);
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    // With one moment only, the time span is zero and cannot be divided by, so the point goes to
    // the middle: 56 + 568 / 2 = 340.
    const auto x = [&](std::int64_t ms) {
        return first == last ? left + plotWidth / 2
                             : left + plotWidth * double(ms - first) / double(last - first);
    };
    // SVG's y grows downwards, hence the "1 -". With a top of 200, 50 seconds lie at 14 + 196 *
    // 0.75 = 161. Negative seconds are drawn on the zero line.
    const auto y = [&](int seconds) {
        return top + plotHeight * (1 - double(std::max(seconds, 0)) / topSeconds);
    };

    const QString name = HtmlEscaped(label);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                                 "role=\"img\" aria-label=\"%3\">\n<title>%3</title>\n")
                      .arg(Number(width), Number(height), name);
    // The seconds' axis: 0, half and top, with lines across.
    for (const int seconds : {0, topSeconds / 2, topSeconds}) {
        // The half is an integer, and its height is computed from that same integer, so label and
        // line agree: a top of 5 gives 2, drawn at 131.6 and not at mid-height.
        svg += QStringLiteral("<line class=\"axis\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>"
                              "<text x=\"%4\" y=\"%5\" text-anchor=\"end\">%6</text>\n")
                   .arg(Number(left), Number(y(seconds)), Number(width - right), Number(left - 6),
                        Number(y(seconds) + 4), QString::number(seconds));
    }
    const double baseline = height - bottom + 18;
    svg +=
        QStringLiteral("<text x=\"%1\" y=\"%2\"%3>%4</text>\n")
            .arg(Number(first == last ? x(first) : left), Number(baseline),
                 first == last ? QStringLiteral(" text-anchor=\"middle\"") : QString(), Day(first));
    // Compares days, not moments: runs that all fall on one UTC day get a single date label.
    if (Day(first) != Day(last))
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                   .arg(Number(width - right), Number(baseline), Day(last));

    QString line;
    int verified = 0;
    // Unverified runs are passed over, not treated as breaks: the line goes straight from the
    // verified run before to the one after.
    for (const PlotPoint &point : points) {
        if (!point.verified) continue;
        line += QStringLiteral("%1,%2 ").arg(Number(x(point.endedMs)), Number(y(point.seconds)));
        ++verified;
    }
    // A single verified run has nothing to join and shows only as its dot.
    if (verified > 1)
        svg += QStringLiteral("<polyline class=\"line\" points=\"%1\"/>\n").arg(line.trimmed());
    for (const PlotPoint &point : points)
        svg += QStringLiteral("<circle class=\"dot%1\" cx=\"%2\" cy=\"%3\" r=\"4\"><title>%4 "
                              "UTC: %5</title></circle>\n")
                   .arg(point.verified ? QString() : QStringLiteral(" unverified"),
                        Number(x(point.endedMs)), Number(y(point.seconds)),
                        QDateTime::fromMSecsSinceEpoch(point.endedMs, QTimeZone::utc())
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                        QString::number(point.seconds));
    svg += QLatin1String("</svg>");
    return svg;
}
