// A second copy of the game as far as the best times go: says "ready", reads the moment to
// start from its input (milliseconds since the epoch), waits for it, then records the games
// of the seconds given on its command line one after the other. Two of them started at the
// same moment record at the same time. Exits with 2 when a result did not rank, as each of
// them must.
#include "BestTimes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[32];
    if (!std::fgets(line, sizeof line, stdin)) return 3;
    const qint64 start = std::atoll(line);
    while (QDateTime::currentMSecsSinceEpoch() < start) {
    }
    for (int i = 1; i < argc; ++i) {
        const int seconds = std::atoi(argv[i]);
        if (BestTimes.Record(TBestTimes::Now(seconds, 5 + seconds / 5)) == 0) {
            std::fprintf(stderr, "the %d seconds did not rank\n", seconds);
            return 2;
        }
    }
    return 0;
}
