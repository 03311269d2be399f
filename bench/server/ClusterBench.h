#pragma once

#include <QString>

// ./dev bench --cluster: one PostgreSQL, two servers that verify nothing behind nginx's
// upstream, and 1, 2 and 4 verifier-only processes; the verified runs a second, board reads
// through the proxy and straight, and the time from kill -9 of a verifier to its run
// verified by another. False, with a line on stderr, when something could not run.
bool ClusterBench(const QString &server, const QString &verifier, const QString &site, int seconds,
                  bool quick);
