#pragma once

#include "BestTimesFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QObject;
struct TReplay;

// The ten best results of the games played on this computer, in best-times.json under
// $XDG_DATA_HOME/morvane. A result is written the moment its game ends: atomically (a new
// file, flushed, renamed over the old) and under a lock, read-merge-write, so that neither a
// crash nor a second copy of the game loses one. A file the game cannot use is never
// overwritten: a damaged one is kept aside under a new name, by the write that finds it; one
// of an unknown version or an unreadable one is left alone. Every fault is one line on
// stderr.
//
// The table is kept in memory: read once at the start, refreshed by every write. Reading it
// takes no lock, moves no file and prints nothing.
//
// Beside it the store keeps replays (TKeptReplays): that of each game in the table, and that
// of the last game played. Under the lock, a write puts the new replays on disk first, then
// the table that names them, and only then removes the replays the table no longer names,
// with whatever else an interrupted write left behind; so a crash at any moment leaves no
// entry naming a replay that is missing or half written. A replay waits with its result when
// the lock does. A replay that cannot be written is one line on stderr; its result is kept
// without it.
//
// A game ends inside a ball's tick, where every tick and frame waits for the write; so the
// lock is waited for only briefly there. A result that cannot be written at once stays in
// memory: while another copy holds the lock it is tried again in the background until it is
// written, else with the next result; and once more when the program ends, which names on
// stderr a result it still cannot keep.
class TBestTimes {
  public:
    static constexpr int Kept = 10;
    static constexpr qint64 LargestFile = 1024 * 1024;
    static constexpr int Version = 1;
    // How long a game's end waits for a copy that holds the lock (a write takes milliseconds),
    // and how long the program's end does.
    static constexpr std::chrono::milliseconds WaitAtLoss{100};
    static constexpr std::chrono::milliseconds WaitAtExit{500};
    // The pauses between tries in the background, growing from the first to the longest.
    static constexpr std::chrono::milliseconds FirstRetry{50};
    static constexpr std::chrono::milliseconds LongestRetry{500};

    // A store moves whole, with its tries in the background; one moved from is a fresh one.
    TBestTimes();
    ~TBestTimes();
    TBestTimes(TBestTimes &&other);
    TBestTimes &operator=(TBestTimes &&other);

    // Where the table lives, decided afresh from the environment at every use.
    static QString Folder();
    static QString FilePath();

    // The result of a game that ends now.
    static TBestTime Now(int seconds, int objects);

    // Reads the table at the program's start, without a lock: writers replace the file whole.
    // A file the game cannot use is reported and the table starts empty; a damaged one is
    // kept aside by the first write.
    void Load();
    // The table as it stands, best first: the file's entries as last read or written, and this
    // session's results that are not written yet.
    QList<TBestTime> Table() const;
    // Records a result; returns its rank in the table (1 is the best), or 0 when it is not
    // among the ten best. With the game's replay, that is kept as the last game's, and as
    // the result's while the result is among the ten best.
    int Record(const TBestTime &result, const TReplay *replay = nullptr);
    // A game that enters no table has ended (with god mode, or closed mid-way): its replay is
    // kept as the last game's.
    void KeepLastGame(const TReplay &replay);
    // The program ends: one more try to write what is not written yet, then one line on
    // stderr naming each result that is lost.
    void SaveBeforeExit();

    // Results recorded in this session, and the rank the latest one took.
    int Recorded() const;
    int LastRank() const;
    // Some of this session's results in the table are kept in memory only, so far.
    bool Unsaved() const;
    // The full path of the kept replay of a row of Table(), empty when it has none on disk
    // (none was kept, its name is not one the game gives, its file is missing, or it still
    // waits with its result for the lock).
    QString ReplayPath(const TBestTime &row) const;
    // The full path of the last game's replay, empty when there is none on disk; while this
    // session's last game waits for the lock, or could not be kept, also empty.
    // Like Table(), these take no lock, move no file and print nothing.
    QString LastGameReplayPath() const;

    // Calls `changed` whenever the table or what is unsaved may have changed, for as long as
    // `context` lives.
    void WhenChanged(QObject *context, std::function<void()> changed);

  private:
    struct Store;
    std::unique_ptr<Store> d_;
};

// The game's one store of best times.
extern TBestTimes BestTimes;

// Where a test stops the store as a crash would: called under the lock after each step of a
// write, while it is set.
namespace StoreTesting {
enum class Step {
    ReplaysWritten, // the new replays are on disk, the table is not written yet
    TableWritten,   // the table is written, what it no longer names is not removed yet
    LeftoversGone,  // all is done
};
inline std::function<void(Step)> AfterStep;
} // namespace StoreTesting
