#pragma once

#include <QString>
#include <optional>
#include <string>

// The body of POST /v1/players, {"name": "..."}: the name as sent, not yet checked
// (CheckName does that); nothing when the body is not a JSON object with a string "name".
std::optional<QString> PlayerBodyName(const std::string &body);
