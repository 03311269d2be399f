/*
 * Keeps a player's part in the world table going through one step function, pump, which picks the
 * next signed request from the members' state. A request sets busy_, its answer goes through
 * judge, and judge ends in answered, which queues the next pump, or in failed, which starts the
 * retry_ pause. Lost games go from unwritten_ to the outbox on disk and leave it once the server
 * has ruled on them. takeUp resets all this whenever the settings are applied. The Fetch reads go
 * beside the pump and touch none of its state.
 */
#include "WorldTable.h"

#include "BestTimes.h"
#include "SaveFile.h"
#include "WorldAddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
using namespace std::chrono_literals;

TOutbox outbox() {
    return TOutbox(TBestTimes::Folder() + "/outbox");
}

// The server's own time, as a refusal for a clock too far off tells it: "... (1798804800)".
std::optional<qint64> serverTime(const QString &message) {
    // Nine to twelve digits within brackets: other numbers in the message are passed over, and
    // twelve digits always fit a qint64.
    static const QRegularExpression seconds("\\((\\d{9,12})\\)");
    const QRegularExpressionMatch match = seconds.match(message);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toLongLong();
}

// These statuses count as no answer and lead to a pause and another try. Any other status, a 404
// for instance, is taken as the server's word.
bool isRetryable(int status) {
    return status == 408 || status == 429 || status >= 500;
}
} // namespace

std::chrono::milliseconds TWorldTable::DefaultBackOff(int failures) {
    // Soon at first, then less often: 2 s, 5 s, 15 s, 1 min, then every 5 min.
    static constexpr std::chrono::milliseconds steps[] = {2s, 5s, 15s, 60s, 300s};
    // The clamp keeps the index inside the table: 3 failures give steps[2], 15 s; 0 is treated as
    // 1 and gives 2 s; 9 is treated as 5 and gives 5 min.
    return steps[std::clamp(failures, 1, int(std::size(steps))) - 1];
}

TWorldTable::TWorldTable() {
    // It must be single-shot: pump does nothing while retry_ is active, and a repeating timer
    // would still be active when it calls pump.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &TWorldTable::pump);
    writeAgain_.setSingleShot(true);
    writeAgain_.setInterval(200);
    connect(&writeAgain_, &QTimer::timeout, this, &TWorldTable::writePending);
    // http_ keeps a pointer to key_, so a key that loadKey reads later is used without another
    // call here.
    http_.SetKey(&key_);
}

TWorldTable::~TWorldTable() = default;

// The command line's values go into a copy of the settings, which is not written back. Naming a
// server also means taking part.
void TWorldTable::Start(const QString &sessionServer, const QString &sessionPlayer) {
    TOnlineSettings online = Settings.Online();
    if (!sessionServer.isEmpty()) {
        online.Server = sessionServer;
        online.TakePart = true;
    }
    if (!sessionPlayer.isEmpty()) online.Player = sessionPlayer;
    // A start asks the server afresh who the player is: the account may be gone meanwhile.
    registered_ = false;
    // With this empty, takeUp finds any non-empty name changed and so also drops the ticket and
    // the unreported starts.
    registeredName_.clear();
    takeUp(online);
}

// The new settings replace whatever Start was given for this run only.
void TWorldTable::Configure(const TOnlineSettings &online) {
    Settings.SetOnline(online);
    takeUp(online);
}

// Begins afresh with these settings: the ticket and the registration were the old server's.
void TWorldTable::takeUp(const TOnlineSettings &online) {
    // Compared before online_ is overwritten below; afterwards the two would always be equal.
    const bool sameServer = online.Server == online_.Server;
    if (!sameServer) notes_ = TStoreNotes(); // a new server, a new line when it is away
    http_.AbortAll();
    // AbortAll calls no `done`, so judge will not clear this flag; left set, it would stop the
    // pump for good.
    busy_ = false;
    retry_.stop();
    online_ = online;
    active_ = false;
    failures_ = 0;
    answering_ = false;
    // Applying the same server and name again keeps the registration and the ticket. The name is
    // compared as typed, spaces included, just as registerName and askName store it.
    if (!sameServer || online.Player != registeredName_) {
        registered_ = false;
        serverName_.clear();
        ticket_.reset();
        starts_.clear();
    }
    nameProblem_.clear();
    addressProblem_.clear();
    keyProblem_.clear();
    if (online.TakePart) {
        const TWorldAddress address = ParseWorldAddress(online.Server);
        addressProblem_ = address.why;
        if (!address.why.isEmpty())
            notes_.Tell("address", QString("morvane: the world table's address %1 is not taken "
                                           "(%2); nothing is sent")
                                       .arg(online.Server, address.why));
        else if (!loadKey())
            notes_.Tell("key", QString("morvane: no player key in %1 (%2); nothing is sent")
                                   .arg(TBestTimes::Folder(), keyProblem_));
        // The address is tested again because key_ may still be usable from an earlier call,
        // although loadKey is skipped for a bad address.
        active_ = address.why.isEmpty() && key_.Usable() && !online.Player.trimmed().isEmpty();
        http_.SetServer(address.url, online.AuthorityFile);
    }
    // RequestTimeout is copied here, so a change to it takes effect at the next takeUp.
    http_.Timeout = RequestTimeout;
    emit Changed();
    pumpSoon();
}

// Reads the key afresh (or makes one); a key other than before is registered anew.
bool TWorldTable::loadKey() {
    // Comparing the public key before and after shows whether the file held another key or a new
    // one was made. The name, ticket and starts belonged to the old key and go with it.
    const QByteArray before = key_.PublicHex();
    const bool usable = key_.LoadOrMake(TBestTimes::Folder(), &keyProblem_);
    if (key_.PublicHex() != before) {
        registered_ = false;
        serverName_.clear();
        ticket_.reset();
        starts_.clear();
    }
    return usable;
}

void TWorldTable::Stop() {
    // Cleared first, so that a pump already queued returns without sending anything.
    active_ = false;
    retry_.stop();
    writeAgain_.stop();
    http_.AbortAll();
    busy_ = false;
    // A lost game still waiting for the lock has one more, short, try.
    for (const TOutboxRun &run : std::as_const(unwritten_)) {
        QString why;
        // No later try follows, so a lock still held counts as a loss here, unlike in
        // writePending.
        if (outbox().Put(run, 200ms, &why) != TOutbox::Written)
            qWarning("morvane: the game of %d seconds cannot go into the outbox (%s); it is "
                     "not sent",
                     run.Seconds, qPrintable(why));
    }
    unwritten_.clear();
}

std::optional<TWorldTicket> TWorldTable::TakeTicket() {
    if (!active_ || !ticket_) return std::nullopt;
    std::optional<TWorldTicket> ticket = std::move(ticket_);
    // Moving from an optional leaves it engaged with an emptied value. Without this reset
    // HoldsTicket would still say true and pump would not fetch the next ticket.
    ticket_.reset();
    pumpSoon();
    return ticket;
}

void TWorldTable::GameStarted(const QByteArray &ticket) {
    // Added at the end and reported from the front, so starts go out in the order of play.
    starts_.append(ticket);
    pumpSoon();
}

void TWorldTable::GameLost(int seconds, int objects, const QByteArray &ticket,
                           const QByteArray &replay) {
    // While not taking part, a lost game is dropped here: it is neither stored nor sent later.
    if (!active_) return;
    unwritten_.append(TOutbox::Make(seconds, objects, ticket, replay));
    writePending();
}

// Puts the lost games into the outbox; while another copy holds the lock, tries again soon.
void TWorldTable::writePending() {
    // Works from the front, so games are stored in the order they were lost. A held lock leaves
    // the first in place and ends the loop, with the others behind it.
    while (!unwritten_.isEmpty()) {
        QString why;
        switch (outbox().Put(unwritten_.first(), TBestTimes::WaitAtLoss, &why)) {
        case TOutbox::Written:
            unwritten_.removeFirst();
            break;
        case TOutbox::Busy:
            writeAgain_.start();
            return;
        case TOutbox::Failed:
            notes_.Tell("outbox", QString("morvane: a game cannot go into the outbox in %1 "
                                          "(%2); it is not sent")
                                      .arg(outbox().Folder(), why));
            // Dropped after a real failure, so that one game that cannot be written does not hold
            // up the rest.
            unwritten_.removeFirst();
            break;
        }
    }
    emit Changed();
    pumpSoon();
}

void TWorldTable::pumpSoon() {
    // Runs pump from the event loop, after the caller has finished its changes. Several queued
    // calls do no harm: once one has sent a request, busy_ turns the others away.
    QTimer::singleShot(0, this, &TWorldTable::pump);
}

// One signed request at a time, the most urgent first: the name, a game's start, the next
// game's ticket, then the runs waiting.
void TWorldTable::pump() {
    // During a pause every pumpSoon comes to nothing here; the time-out of retry_ calls pump
    // itself.
    if (!active_ || busy_ || retry_.isActive()) return;
    if (!registered_) {
        // A refused name stops everything behind it, the waiting runs included, until takeUp
        // clears nameProblem_.
        if (nameProblem_.isEmpty()) registerName();
        return;
    }
    if (!starts_.isEmpty()) return reportStart();
    if (!ticket_ || ticketStale()) return fetchTicket();
    // The outbox is asked afresh each time and one run is sent a round; its answer queues the next
    // round.
    const QList<TOutboxRun> waiting = outbox().Waiting();
    if (!waiting.isEmpty()) sendRun(waiting.first());
}

// A ticket is used within a day of its issue: one near its end is not played with.
bool TWorldTable::ticketStale() const {
    // The age is measured on the steady clock, so setting the computer's clock does not alter it.
    // The caller must have checked that ticket_ is set, as it is dereferenced below.
    if (std::chrono::steady_clock::now() - ticketFetched_ > TicketKept) return true;
    // With 50 minutes left, secsTo gives 3000 and the ticket is stale however recently it was
    // fetched. Without a valid expiry only the age counts.
    return ticket_->Expires.isValid() &&
           QDateTime::currentDateTimeUtc().secsTo(ticket_->Expires) < 3600;
}

// Each of the pump's callbacks calls this first, as it frees busy_. True means only that the
// server has spoken: the status may still be a refusal, which the caller must look at.
bool TWorldTable::judge(const TWorldAnswer &answer) {
    busy_ = false;
    if (!answer.Came()) {
        failed(answer.Failure);
        return false;
    }
    if (isRetryable(answer.Status)) {
        failed(QString("it answers %1").arg(answer.Status));
        return false;
    }
    const TWorldError error = ParseErrorAnswer(answer.Body);
    if (answer.Status == 401 && error.Code == "bad-time") {
        // The offset is server time minus ours: 1798804800 against our 1798804500 gives 300.
        // Without a time in the message the old offset stays. Either way the request is repeated
        // after a pause.
        if (const std::optional<qint64> at = serverTime(error.Message))
            http_.SetClockOffset(*at - QDateTime::currentSecsSinceEpoch());
        failed("the clocks disagree");
        return false;
    }
    if (answer.Status == 401 && error.Code == "unknown-key") {
        // The next pump registers again. Returning false makes the caller leave its run or start
        // where it is, to be sent after that.
        registered_ = false;
        answered();
        return false;
    }
    // This only queues a pump, so the caller can still store the ticket or remove the run before
    // the next request is chosen.
    answered();
    return true;
}

// Also called by callbacks after judge has returned true. The pump that answered queued then finds
// retry_ running and does nothing.
void TWorldTable::failed(const QString &why) {
    ++failures_;
    // Worked out after the count goes up and before answering_ is cleared: the first failure in a
    // row is told, the second and later ones are not.
    const bool wasAnswering = answering_ || failures_ == 1;
    answering_ = false;
    if (wasAnswering)
        notes_.Tell("away", QString("morvane: the world table at %1 does not answer (%2); "
                                    "results wait in the outbox and are sent later")
                                .arg(online_.Server, why));
    retry_.start(BackOff(failures_));
    emit Changed();
}

// The server answered: it is back, so whatever waits goes now.
void TWorldTable::answered() {
    failures_ = 0;
    answering_ = true;
    emit Changed();
    pumpSoon();
}

void TWorldTable::registerName() {
    // Set before sending, so that a pump queued meanwhile cannot start a second request.
    busy_ = true;
    TWorldHttp::Request request;
    request.Method = "POST";
    request.Target = "/v1/players";
    request.Body = QJsonDocument(QJsonObject{{"name", online_.Player.trimmed()}})
                       .toJson(QJsonDocument::Compact);
    request.ContentType = "application/json";
    request.Signed = true;
    http_.Send(request, this, [this](const TWorldAnswer &answer) {
        if (!judge(answer)) return;
        const TWorldError error = ParseErrorAnswer(answer.Body);
        // Only a 201 with a readable name counts as registered; the other cases are told apart by
        // the error code.
        const std::optional<QString> name =
            answer.Status == 201 ? ParsePlayerAnswer(answer.Body) : std::nullopt;
        if (name) {
            registered_ = true;
            // online_ is still what it was at sending, because takeUp aborts requests before it
            // changes the settings.
            registeredName_ = online_.Player;
            serverName_ = *name;
        } else if (error.Code == "key-has-name") {
            askName(); // registered before, perhaps under another name
            return;
        } else if (error.Code == "key-deleted") {
            replaceKey();
            return;
        } else if (error.Code == "name-taken") {
            // The server's messages are English; this reason the game can tell in the
            // player's language.
            nameProblem_ = tr("another player has this name");
        } else if (answer.Status >= 400 && !error.Code.isEmpty()) {
            // No pause is started: asking again with the same name would bring the same refusal,
            // so the reason is kept for the player.
            nameProblem_ = error.Message.isEmpty() ? error.Code : error.Message;
        } else {
            return failed("no player in its answer");
        }
        emit Changed();
    });
}

// The account of this key was deleted: the key is kept aside, a new one made and registered.
void TWorldTable::replaceKey() {
    const QString path = TBestTimes::Folder() + "/" + TPlayerKey::FileName;
    QString why;
    // The old file has to be out of the way before loadKey, which would otherwise read the deleted
    // key again.
    const QString aside = KeepAside(path, &why);
    if (aside.isEmpty()) {
        keyProblem_ = why;
        // Stops taking part, as the key still in place would be refused at each registration.
        active_ = false;
    } else {
        qWarning("morvane: the world table deleted the account of the key in %s; it is kept as "
                 "%s and a new key is made",
                 qPrintable(path), qPrintable(aside));
        active_ = loadKey();
    }
    emit Changed();
    pumpSoon();
}

// The name the server has for this key: a name, once registered, does not change.
void TWorldTable::askName() {
    busy_ = true;
    TWorldHttp::Request request;
    request.Target = "/v1/players/me";
    request.Signed = true;
    http_.Send(request, this, [this](const TWorldAnswer &answer) {
        if (!judge(answer)) return;
        const std::optional<QString> name =
            answer.Status == 200 ? ParsePlayerAnswer(answer.Body) : std::nullopt;
        // registered_ is still false here, so after the pause pump starts again from registerName.
        if (!name) return failed("no player in its answer");
        registered_ = true;
        registeredName_ = online_.Player;
        serverName_ = *name;
        emit Changed();
    });
}

void TWorldTable::fetchTicket() {
    busy_ = true;
    TWorldHttp::Request request;
    request.Method = "POST";
    request.Target = "/v1/tickets";
    request.Signed = true;
    http_.Send(request, this, [this](const TWorldAnswer &answer) {
        if (!judge(answer)) return;
        const std::optional<TWorldTicket> ticket = ParseTicketAnswer(answer.Body);
        // A failure leaves ticket_ as it was, so an older ticket stays in hand until a fresh one
        // replaces it.
        if (answer.Status != 201 || !ticket) return failed("no ticket in its answer");
        ticket_ = ticket;
        ticketFetched_ = std::chrono::steady_clock::now();
        emit Changed();
    });
}

void TWorldTable::reportStart() {
    busy_ = true;
    TWorldHttp::Request request;
    request.Method = "POST";
    request.Target = "/v1/tickets/" + starts_.first() + "/start";
    request.Signed = true;
    http_.Send(request, this, [this](const TWorldAnswer &answer) {
        // Any answer settles it: noted, or a ticket the server will not take.
        if (judge(answer) && !starts_.isEmpty()) starts_.removeFirst();
    });
}

void TWorldTable::sendRun(const TOutboxRun &run) {
    busy_ = true;
    TWorldHttp::Request request;
    request.Method = "POST";
    request.Target = "/v1/runs?seconds=" + QByteArray::number(run.Seconds) +
                     "&objects=" + QByteArray::number(run.Objects) + "&sha256=" + run.Sha256;
    if (!run.Ticket.isEmpty()) request.Target += "&ticket=" + run.Ticket;
    request.Body = run.Replay;
    request.ContentType = "application/x-morvane-replay";
    request.Signed = true;
    const QByteArray sha256 = run.Sha256;
    // The run is captured by value: the list it came from is local to pump and gone by the time
    // the answer arrives.
    http_.Send(request, this, [this, sha256, run](const TWorldAnswer &answer) {
        if (!judge(answer)) return;
        std::optional<TWorldRun> verdict =
            answer.Status == 200 ? ParseRunAnswer(answer.Body) : std::nullopt;
        const TWorldError error = ParseErrorAnswer(answer.Body);
        // A 200 that cannot be read, or a 404 without an error code, does not settle the run; it
        // stays in the outbox and is tried again.
        if (!verdict && (answer.Status < 400 || error.Code.isEmpty()))
            return failed("no run in its answer");
        if (!verdict) {
            // Refused outright: answered for all the same, with the server's reason.
            verdict =
                TWorldRun{{}, "refused", error.Message, run.Seconds, run.Objects, run.Ended, false};
        }
        // Removed only once there is a verdict; if the program ends earlier, the run is still on
        // disk for the next start.
        outbox().Remove(sha256);
        answered_.prepend(*verdict);
        emit Changed();
    });
}

int TWorldTable::Waiting() const {
    // Counts both the runs on disk and those still held in memory for want of the lock.
    return int(outbox().Waiting().size() + unwritten_.size());
}

// The order matters: what the player has to put right comes before the state of the connection.
QString TWorldTable::Status() const {
    if (!online_.TakePart) return tr("Not taking part.");
    if (!addressProblem_.isEmpty()) return tr("The address is not usable: %1").arg(addressProblem_);
    if (!keyProblem_.isEmpty()) return tr("No key can be made: %1").arg(keyProblem_);
    if (online_.Player.trimmed().isEmpty()) return tr("A name is needed to take part.");
    if (!nameProblem_.isEmpty()) return tr("The name is refused: %1").arg(nameProblem_);
    // Tested before answering_, which is false after a failure too; the other way round, an absent
    // server would read as still connecting.
    if (failures_ > 0) return tr("The world table does not answer; results wait and go later.");
    if (!answering_) return tr("Connecting to the world table...");
    // Case is ignored, so "Fox" registered as "fox" is not reported as another name.
    if (registered_ && serverName_.compare(online_.Player.trimmed(), Qt::CaseInsensitive) != 0)
        return tr("Taking part as %1: a registered name does not change.").arg(serverName_);
    return tr("Taking part as %1.").arg(online_.Player.trimmed());
}

void TWorldTable::FetchBoard(const QString &span, QObject *context,
                             std::function<void(std::optional<QList<TBoardEntry>>)> done) {
    TWorldHttp::Request request;
    request.Target = "/v1/boards/" + span.toLatin1();
    request.Limit = LargestAnswer;
    // judge is not called, so a failed read starts no pause and leaves the status line alone.
    // `done` gets nothing for a failure or any status but 200.
    http_.Send(request, context, [done](const TWorldAnswer &answer) {
        done(answer.Came() && answer.Status == 200 ? ParseBoardAnswer(answer.Body) : std::nullopt);
    });
}

void TWorldTable::FetchOwnRuns(QObject *context,
                               std::function<void(std::optional<QList<TWorldRun>>)> done) {
    TWorldHttp::Request request;
    request.Target = "/v1/players/me/runs";
    request.Signed = true;
    request.Limit = LargestAnswer;
    http_.Send(request, context, [done](const TWorldAnswer &answer) {
        done(answer.Came() && answer.Status == 200 ? ParseRunsAnswer(answer.Body) : std::nullopt);
    });
}

void TWorldTable::FetchReplay(const QString &path, QObject *context,
                              std::function<void(QByteArray, QString)> done) {
    static const QRegularExpression replay("^/v1/replays/[0-9a-f]{32}$");
    // Only this exact form, 32 lower-case hex digits, is requested. For anything else `done` is
    // called at once, before this method returns.
    if (!replay.match(path).hasMatch()) return done({}, "not a replay's address");
    TWorldHttp::Request request;
    request.Target = path.toLatin1();
    request.Limit = LargestReplay;
    http_.Send(request, context, [done](const TWorldAnswer &answer) {
        // The second argument tells the outcomes apart: a reason with no bytes, or the bytes with
        // an empty reason. A replay beyond the limit comes back as a failure.
        if (!answer.Came()) return done({}, answer.Failure);
        if (answer.Status != 200)
            return done({}, QString("the server answers %1").arg(answer.Status));
        done(answer.Body, {});
    });
}

TWorldTable &WorldTable() {
    // Made at the first call and never deleted, so its destructor does not run; Stop is what ends
    // its work.
    static TWorldTable *table = new TWorldTable; // lives to the end: the network may still talk
    return *table;
}
