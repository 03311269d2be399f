#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

// The replays the game keeps on disk, in the folder replays/ beside the best times: one for
// each game in the table of the ten best, under a name its entry holds, and the last game
// played, under a name of its own. The best-times store writes and removes them, always
// under its lock; the table names a replay only once the replay is wholly on disk, and a
// replay goes only once the table no longer names it.
//
// A name comes back from the table's file, which anyone may edit: it is a plain file name of
// the form the game gives, or none. Nothing else ever becomes a path.
class TKeptReplays {
  public:
    // The end of every replay file's name: file managers open these with the game.
    static inline const QString Extension = ".morvane-replay";
    // The last game played: a lost one, one with god mode, one closed mid-way.
    static inline const QString LastGameName = "last-game.morvane-replay";
    // No name of the game's form is longer.
    static constexpr int LongestName = 64;

    // The replays in `folder` (the folder of the best times).
    explicit TKeptReplays(const QString &folder);

    QString Folder() const { return folder_; }

    // A name the game gives the replay of a table entry:
    // <yyyyMMdd>-<HHmmss>-<seconds>s-<8 hex digits>.morvane-replay, the date the game's.
    static bool IsEntryName(const QString &name);
    // A new such name for the replay of a game; the hex digits tell apart two games of one
    // second.
    static QString NewEntryName(int seconds, const QDateTime &date);

    // The full path of an entry's replay or of the last game's; empty for any other name.
    QString PathOf(const QString &name) const;

    // Writes a replay whole (see SaveWhole), making the folder first.
    bool Write(const QString &name, const QByteArray &bytes, QString *why) const;
    // Removes the last game's replay, which is no longer the last game's.
    void RemoveLastGame() const;
    // Removes what a copy of the game left behind: entries' replays that `named` does not
    // name, and replays half written by a copy that stopped. Only under the store's lock,
    // where no other copy writes; other files are left alone.
    void RemoveLeftovers(const QSet<QString> &named) const;

  private:
    QString folder_;
};
