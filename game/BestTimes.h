#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

class QLockFile;

// One lost game's result.
struct TBestTime {
    int Seconds = 0;
    int Objects = 0;
    QDateTime Date; // when the game was lost: local time with its offset, whole seconds
    friend bool operator==(const TBestTime &, const TBestTime &) = default;
};

// a ranks before b: more seconds first; on equal seconds the earlier game.
bool RanksBefore(const TBestTime &a, const TBestTime &b);

// What a best-times file holds, as far as the game can tell.
struct TBestTimesFile {
    enum Kind {
        Missing,    // no file: an empty table
        Usable,     // a table the game understands
        Damaged,    // not JSON, the wrong shape or types, or too large
        Newer,      // written by a newer game: left alone
        Unreadable, // cannot be opened: left alone
    };
    Kind kind = Missing;
    QList<TBestTime> entries; // best first, at most the ten best
    QString problem;          // what is wrong with it, for the message
    int outOfRange = 0;       // entries ignored for values no game can have
    int beyondKept = 0;       // good entries past the ten best
};

// The text of a table as the file keeps it, and back. Parsing looks at the text only.
QByteArray FormatBestTimes(const QList<TBestTime> &table);
TBestTimesFile ParseBestTimes(const QByteArray &text);
// Reads and parses a file; one larger than TBestTimes::LargestFile is damaged unread.
TBestTimesFile ReadBestTimes(const QString &path);

// The ten best results of the games played on this computer, in best-times.json under
// $XDG_DATA_HOME/morvane. A result is written the moment its game ends: atomically (a new
// file, flushed, renamed over the old) and under a lock, read-merge-write, so that neither
// a crash nor a second copy of the game loses one. A file the game cannot use is never
// overwritten: a damaged one is kept aside under a new name, a newer or unreadable one is
// left alone. What cannot be saved stays in memory for the session. Every fault is one
// line on stderr.
class TBestTimes {
  public:
    static constexpr int Kept = 10;
    static constexpr qint64 LargestFile = 1024 * 1024;
    static constexpr int Version = 1;

    // Where the table lives, decided afresh from the environment at every use.
    static QString Folder();
    static QString FilePath();

    // The result of a game that ends now.
    static TBestTime Now(int seconds, int objects);

    // The table as it stands, best first: the file's entries and this session's results
    // that could not be saved.
    QList<TBestTime> Table();
    // Records a result; returns its rank in the table (1 is the best), or 0 when it is not
    // among the ten best.
    int Record(const TBestTime &result);

    // Results recorded in this session, and the rank the latest one took.
    int Recorded() const { return recorded_; }
    int LastRank() const { return lastRank_; }
    // Some of this session's results could not be saved and are kept in memory only.
    bool Unsaved() const { return !unsaved_.isEmpty(); }

  private:
    TBestTimesFile read(bool locked);
    void keepAside(TBestTimesFile &file);
    bool write(const QList<TBestTime> &table, QString *problem);
    void tell(const QString &kind, const QString &line);

    QList<TBestTime> unsaved_;
    QSet<QString> told_; // kinds of fault already reported in this session
    int recorded_ = 0;
    int lastRank_ = 0;
};

// The game's one store of best times.
extern TBestTimes BestTimes;
