#pragma once

#include "Api.h"
#include "core/Clock.h"
#include "store/Store.h"

#include <map>
#include <optional>
#include <string>

// The page's routes: "/", "/week", "/day" (each with ?page=N) and "/players/<key>", in the
// language the browser asks for. Nothing when the path is none of them.
std::optional<ApiResponse> PageRoute(Store &store, const Clock &clock, const ApiRequest &request,
                                     const std::string &path,
                                     const std::map<std::string, std::string> &query);
