#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// A request line's target as the API reads it: the path, and the query's parameters
// percent-decoded. Bytes from the network: anything may come.
struct RequestTarget {
    std::string path;
    std::map<std::string, std::string> query;
};

// Nothing when the query is malformed (an item without '=') or repeats a parameter.
std::optional<RequestTarget> ParseRequestTarget(const std::string &target);

// "/v1/runs/ID/replay" split at its slashes: {"v1", "runs", "ID", "replay"}.
std::vector<std::string> PathSegments(const std::string &path);
