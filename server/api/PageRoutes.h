#pragma once

#include "Api.h"
#include "Boards.h"
#include "core/Clock.h"
#include "page/PageLanguage.h"
#include "store/Store.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// Gives a board's page, kept or made (BoardPageResponse).
using BoardPageMaker =
    std::function<ApiResponse(BoardKind kind, int page, const PageLanguage &language)>;

// The page's routes: "/", "/week", "/day" (each with ?page=N, from `boardPage`) and
// "/players/<key>", in the language the browser asks for. Nothing when the path is none of
// them.
std::optional<ApiResponse> PageRoute(Store &store, const ApiRequest &request,
                                     const std::string &path,
                                     const std::map<std::string, std::string> &query,
                                     const BoardPageMaker &boardPage);

// A board's page as the store has it now.
ApiResponse BoardPageResponse(Store &store, const Clock &clock, BoardKind kind, int page,
                              const PageLanguage &language);
