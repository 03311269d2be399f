#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One lost game's result.
struct TBestTime {
    int Seconds = 0;
    int Objects = 0;
    QDateTime Date; // when the game was lost: local time with its offset, whole seconds
    // The file name of its replay in replays/ (TKeptReplays::IsEntryName), empty when it has
    // none. Only the store gives one.
    QString Replay;
    friend bool operator==(const TBestTime &, const TBestTime &) = default;
};

// a ranks before b: more seconds first; on equal seconds the earlier game.
bool RanksBefore(const TBestTime &a, const TBestTime &b);
// A date as the table keeps it: whole seconds.
QDateTime WholeSeconds(QDateTime date);
// The ten best of some results, best first; equal results keep their order.
QList<TBestTime> BestOf(QList<TBestTime> results);

// What a best-times file holds, as far as the game can tell.
struct TBestTimesFile {
    enum Kind {
        Missing,    // no file: an empty table
        Usable,     // a table the game understands
        Damaged,    // not JSON, the wrong shape or types, no version, or too large
        Unknown,    // of a version the game does not know, whatever its form: left alone
        Unreadable, // cannot be opened: left alone
    };
    Kind kind = Missing;
    QList<TBestTime> entries; // best first, at most the ten best
    QString problem;          // what is wrong with it, for the message
    int outOfRange = 0;       // entries ignored for values no game can have
    int beyondKept = 0;       // good entries past the ten best
    int badReplayNames = 0;   // entries kept without their replay, for a name of no replay
};

// The text of a table as the file keeps it, and back. Parsing looks at the text only.
//
// An entry may name its replay ("replay": a file name in replays/). The name is the game's
// own form or nothing: any other value (a path, "..", a separator, a long or odd name, not
// text) leaves the entry without a replay and counts in badReplayNames, but the result stands
// and the file is not damaged for it, since the result is whole and such a name can do no
// harm once refused. Keys the game does not know are ignored, so builds from before replays
// read these files as they are, and this one reads theirs.
QByteArray FormatBestTimes(const QList<TBestTime> &table);
TBestTimesFile ParseBestTimes(const QByteArray &text);
// Reads and parses a file; one larger than TBestTimes::LargestFile is damaged unread.
TBestTimesFile ReadBestTimes(const QString &path);
