#pragma once

#include "Outbox.h"
#include "PlayerKey.h"
#include "Settings.h"
#include "StoreNotes.h"
#include "WorldAnswers.h"
#include "WorldHttp.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// The game's side of the world table, in the background on the GUI thread's event loop; the
// game never waits for it and never trusts an answer. While the player takes part it keeps
// the player's key and name registered, holds a ticket for the next game (fetched again as
// soon as the server answers), reports a game's start, and sends every lost game from the
// outbox, where it waits on disk until the server has answered for it. A server that does not
// answer is tried again after growing pauses, and at every start of the program; it changes
// nothing but the status line, and one line on stderr a session.
class TWorldTable : public QObject {
    Q_OBJECT

  public:
    // The pause before trying again after the server's n-th failure in a row (n from 1).
    using TBackOff = std::function<std::chrono::milliseconds(int failures)>;
    static std::chrono::milliseconds DefaultBackOff(int failures);
    // How long a ticket is held before a fresh one is fetched (they last 24 hours).
    static constexpr std::chrono::hours TicketKept{20};
    static constexpr qint64 LargestAnswer = 256 * 1024;
    static constexpr qint64 LargestReplay = 16 * 1024 * 1024;

    TWorldTable();
    ~TWorldTable() override;

    TBackOff BackOff = DefaultBackOff;
    std::chrono::milliseconds RequestTimeout{20000};

    // The program starts: the kept settings, or the command line's server and name for this
    // run only (taking part, the kept settings unchanged).
    void Start(const QString &sessionServer = {}, const QString &sessionPlayer = {});
    // The player's choice in the window: kept in the settings, then taken up.
    void Configure(const TOnlineSettings &online);
    // What holds in this run.
    TOnlineSettings Effective() const { return online_; }
    bool Active() const { return active_; }
    // The program ends: every request is given up at once; the outbox is on disk already.
    void Stop();

    // A game starts: the ticket held, if any, which is then used up.
    std::optional<TWorldTicket> TakeTicket();
    bool HoldsTicket() const { return ticket_.has_value(); }
    // The game that started with this ticket: its start is reported in the background.
    void GameStarted(const QByteArray &ticket);
    // A game was lost (not in god mode): into the outbox, under the store's lock, before the
    // loss message shows, then sent in the background.
    void GameLost(int seconds, int objects, const QByteArray &ticket, const QByteArray &replay);

    // One line for the player on how it stands.
    QString Status() const;
    // The server's reason for refusing the name, empty when it did not.
    QString NameProblem() const { return nameProblem_; }
    bool Registered() const { return registered_; }
    // The name the server shows for this player, once registered.
    QString Name() const { return serverName_; }
    // Runs waiting to be sent, and those answered for in this session, newest first.
    int Waiting() const;
    QList<TWorldRun> Answered() const { return answered_; }

    // The world view's reads, public or signed; `done` gets nothing when no usable answer came.
    void FetchBoard(const QString &span, QObject *context,
                    std::function<void(std::optional<QList<TBoardEntry>>)> done);
    void FetchOwnRuns(QObject *context, std::function<void(std::optional<QList<TWorldRun>>)> done);
    // A replay of a board's entry: its bytes, or empty with why.
    void FetchReplay(const QString &path, QObject *context,
                     std::function<void(QByteArray, QString)> done);

  signals:
    void Changed();

  private:
    void takeUp(const TOnlineSettings &online);
    bool loadKey();
    void pump();
    bool ticketStale() const;
    void pumpSoon();
    void registerName();
    void askName();
    void replaceKey();
    void fetchTicket();
    void reportStart();
    void sendRun(const TOutboxRun &run);
    void writePending();
    // What an answer says of the server: false (and a try later) when it did not answer.
    bool judge(const TWorldAnswer &answer);
    void failed(const QString &why);
    void answered();

    TWorldHttp http_;
    TPlayerKey key_;
    TOnlineSettings online_;
    QString addressProblem_;
    QString keyProblem_;
    bool active_ = false;
    bool busy_ = false; // a signed request of the pump is in flight
    bool registered_ = false;
    QString nameProblem_;
    QString registeredName_; // the name the player gave when the key was registered
    QString serverName_;
    std::optional<TWorldTicket> ticket_;
    std::chrono::steady_clock::time_point ticketFetched_;
    QList<QByteArray> starts_;    // tickets whose start is not reported yet
    QList<TOutboxRun> unwritten_; // lost games waiting for the store's lock
    QList<TWorldRun> answered_;
    int failures_ = 0;
    bool answering_ = false; // the server's last word was an answer
    QTimer retry_;
    QTimer writeAgain_;
    TStoreNotes notes_;
};

// The game's one link to the world table.
TWorldTable &WorldTable();
