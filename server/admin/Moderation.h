#pragma once

#include "core/Clock.h"
#include "store/Database.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// What moderators do from the command line (morvane-server admin ...). Names are looked up
// as registration compares them: "ZOË" finds Zoë.
class Moderation {
  public:
    Moderation(Database &database, Clock clock);

    struct Run {
        std::string id, state, reason;
        int seconds = 0, objects = 0;
        std::int64_t endedMs = 0;
    };
    struct Player {
        bool found = false;
        std::string key;
        QString name;
        bool barred = false;   // or deleted by its player
        std::vector<Run> runs; // newest first
    };
    Player RunsOf(const QString &name);

    // The run leaves the boards for good: refused, kept so that the same replay sent again
    // is the same refused run. False when there is no such run.
    bool RemoveRun(const std::string &runId);

    // The player's key is refused from now on and its runs leave the boards; its name stays
    // taken until free-name. False when no live player has the name.
    bool Bar(const QString &name);

    enum class Free { Freed, Unknown, Live };
    // A barred or deleted player's name may be taken again at once.
    Free FreeName(const QString &name);

    static constexpr const char *removedReason = "removed by the moderators";

  private:
    Database &database_;
    Clock clock_;
};
