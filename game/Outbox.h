#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>

// A lost game waiting to be sent to the world table: its result as the game showed it, the
// ticket it was played with (empty for a game played without one) and its replay.
struct TOutboxRun {
    QByteArray Sha256; // of the replay, 64 lowercase hex digits: the run's name here
    int Seconds = 0;
    int Objects = 0;
    QByteArray Ticket;
    QDateTime Ended;
    QByteArray Replay;
};

// The runs not yet answered for by the server, in outbox/ beside the best times, one file
// each (<sha256>.run, JSON with the replay inside), so that a run is on disk whole or not at
// all. Written atomically under the store's lock; a run goes only once the server has
// answered for it, and as the server answers a repeated run the same way, a run sent twice
// after a kill counts once. A file the game cannot read is kept aside, never sent.
class TOutbox {
  public:
    static constexpr qint64 LargestFile = 48 * 1024 * 1024;
    static constexpr int MostRead = 200; // runs read at one look, the oldest first
    static inline const QString Extension = ".run";

    explicit TOutbox(const QString &folder);
    QString Folder() const { return folder_; }

    static TOutboxRun Make(int seconds, int objects, const QByteArray &ticket,
                           const QByteArray &replay);

    enum Outcome { Written, Busy, Failed };
    // Puts a run into the outbox, waiting at most `wait` for the store's lock.
    Outcome Put(const TOutboxRun &run, std::chrono::milliseconds wait, QString *why) const;
    // The runs waiting, oldest first; damaged files are kept aside, each with a line on stderr.
    QList<TOutboxRun> Waiting() const;
    // The server has answered for the run.
    void Remove(const QByteArray &sha256) const;

  private:
    QString pathOf(const QByteArray &sha256) const;
    QString folder_;
};

// A run from the bytes of its file, named `sha256`; empty Sha256 with why when it is damaged.
TOutboxRun ParseOutboxRun(const QByteArray &sha256, const QByteArray &bytes, QString *why);
QByteArray FormatOutboxRun(const TOutboxRun &run);
bool IsSha256Hex(const QByteArray &text);
