/*
 * Maps board names to kinds, a kind and a moment to its UTC window, and a moment to its date text.
 * Nothing is kept between calls.
 */
#include "Boards.h"

#include <QDateTime>
#include <QTimeZone>
#include <limits>

std::optional<BoardKind> BoardKindNamed(std::string_view name) {
    if (name == "all") return BoardKind::All;
    if (name == "week") return BoardKind::Week;
    if (name == "day") return BoardKind::Day;
    return std::nullopt;
}

BoardWindow WindowOf(BoardKind kind, std::int64_t nowMs) {
    constexpr std::int64_t dayMs = 24LL * 3600 * 1000;
    // Floor division: days before 1970 would round the wrong way otherwise.
    const std::int64_t day = nowMs >= 0 ? nowMs / dayMs : -((-nowMs + dayMs - 1) / dayMs);
    switch (kind) {
    case BoardKind::All:
        // The whole range, so that no end time is left out.
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    case BoardKind::Day:
        return {day * dayMs, (day + 1) * dayMs};
    case BoardKind::Week: {
        // 1970-01-01 was a Thursday; day 4 was the first Monday.
        const std::int64_t sinceMonday = ((day - 4) % 7 + 7) % 7;
        // Day 0, a Thursday, gives -4 % 7 = -4, then 3 after adding 7, so its Monday is day -3,
        // 1969-12-29.
        const std::int64_t monday = day - sinceMonday;
        return {monday * dayMs, (monday + 7) * dayMs};
    }
    }
    return {};
}

std::string UtcDate(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
        .toStdString();
}
