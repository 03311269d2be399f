#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The boards' spans of time, in UTC: all time, the week from Monday 00:00, the day from
// 00:00. `to` is open: a run that ends at midnight belongs to the new day.
struct BoardWindow {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
};

enum class BoardKind { All, Week, Day };
std::optional<BoardKind> BoardKindNamed(std::string_view name);
BoardWindow WindowOf(BoardKind kind, std::int64_t nowMs);

// "2027-01-02T14:03:00Z"
std::string UtcDate(std::int64_t ms);

inline constexpr int boardPageSize = 100;
