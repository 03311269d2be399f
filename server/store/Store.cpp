/*
 * Keeps players, names, tickets, nonces and runs in SQL tables. In each operation a lambda fills a
 * result declared outside it, so a lookup that finds no row leaves the starting value standing. A
 * run comes in through Submit, waits for its replay if none was sent with it, and is then queued.
 * Claim leases a queued run to a verifier, and Finish either writes the decided state or leaves
 * the run queued for a later try. Runs that reach the board state are what Board and BoardReplay
 * read.
 */
#include "Store.h"

#include "core/Crypto.h"

namespace {

// Keys and ids are std::string in the server but are bound to queries as QString. fromStdString
// reads UTF-8, so hex passes unchanged.
QString Q(const std::string &text) {
    return QString::fromStdString(text);
}
// A NULL column comes out as an empty string, so code that must tell the two apart asks isNull()
// on the value first, as SubmitOnce does for a ticket's run.
std::string S(const QVariant &value) {
    return value.toString().toStdString();
}

// Reads by position: the query must select runColumns in that order and already stand on a row,
// that is, next() has returned true.
Store::RunView ReadRun(const QSqlQuery &query) {
    // Columns: id, state, reason, seconds, objects, ended, has replay.
    Store::RunView run;
    run.id = S(query.value(0));
    run.state = S(query.value(1));
    run.reason = S(query.value(2));
    run.seconds = query.value(3).toInt();
    run.objects = query.value(4).toInt();
    run.endedMs = query.value(5).toLongLong();
    run.hasReplay = query.value(6).toInt() != 0;
    return run;
}

// Shared by SubmitOnce, Run and History so that ReadRun's positions fit all three. The replay's
// bytes are not fetched, just whether they are there: a long history would otherwise load every
// replay in it.
const QString runColumns = QStringLiteral(
    "id, state, reason, seconds, objects, ended, CASE WHEN replay IS NULL THEN 0 ELSE 1 END");

} // namespace

// Holds a reference, so the database must outlive the Store. The clock is asked anew in each
// operation that needs the time.
Store::Store(Database &database, Clock clock) : database_(database), clock_(std::move(clock)) {}

// A deleted player's row stays in the table with the time of deletion, which is how Deleted can be
// told from a key that never registered.
Store::KeyStatus Store::Status(const std::string &key) {
    KeyStatus status = KeyStatus::Unknown;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query =
            Execute(db, QStringLiteral("SELECT deleted FROM players WHERE key = ?"), {Q(key)});
        if (query.next()) status = query.value(0).isNull() ? KeyStatus::Live : KeyStatus::Deleted;
    });
    return status;
}

// Empty for an unknown key and for a deleted one alike; Status tells the two apart.
std::optional<QString> Store::Name(const std::string &key) {
    std::optional<QString> name;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(
            db, QStringLiteral("SELECT name FROM players WHERE key = ? AND deleted IS NULL"),
            {Q(key)});
        if (query.next()) name = query.value(0).toString();
    });
    return name;
}

// The insert is itself the test: a nonce that is already there conflicts, changes no row and gives
// false. With a SELECT before the INSERT, two requests carrying the same nonce could both find it
// missing.
bool Store::UseNonce(const std::string &key, const std::string &nonce, std::int64_t expiresMs) {
    bool fresh = false;
    database_.Transaction([&](QSqlDatabase &db) {
        // Clears what has expired, so the table does not grow without end. With the clock at 1000
        // a row expiring at 999 goes and one expiring at 1000 stays. A nonce counts as fresh again
        // once its row is gone, so the caller has to turn away requests past their expiry itself.
        Execute(db, QStringLiteral("DELETE FROM nonces WHERE expires < ?"), {qint64(clock_())});
        QSqlQuery insert = Execute(db,
                                   QStringLiteral("INSERT INTO nonces (player, nonce, expires) "
                                                  "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                                   {Q(key), Q(nonce), qint64(expiresMs)});
        fresh = insert.numRowsAffected() == 1;
    });
    return fresh;
}

// Two requests racing for one row (the same name, the same replay): the one whose insert
// fails on the unique key finds the other's row when it tries again.
Store::Registration Store::Register(const std::string &key, const NameCheck &name) {
    try {
        return RegisterOnce(key, name);
    } catch (const DatabaseError &) {
        // This second try is not caught: an error that lasts reaches the caller as a
        // DatabaseError.
        return RegisterOnce(key, name);
    }
}

std::pair<Store::RunView, bool> Store::Submit(const Submission &submission) {
    try {
        return SubmitOnce(submission);
    } catch (const DatabaseError &) {
        // Starts over with a new id and a new search for the player's replay hash, so after a lost
        // race it returns the run the other request stored, with false.
        return SubmitOnce(submission);
    }
}

Store::Registration Store::RegisterOnce(const std::string &key, const NameCheck &name) {
    Registration result = Registration::Registered;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        // The row outlives the account, so a key registers once: after deletion it gets
        // KeyDeleted, even when it asks for another name.
        QSqlQuery existing =
            Execute(db, QStringLiteral("SELECT deleted FROM players WHERE key = ?"), {Q(key)});
        if (existing.next()) {
            result =
                existing.value(0).isNull() ? Registration::KeyHasName : Registration::KeyDeleted;
            return;
        }
        // A deleted player's name stays reserved by its row until free_from, and is cleared here
        // when somebody asks for it after that. A live player's row has NULL there, and NULL <=
        // now is not true in SQL, so a name in use is not touched.
        Execute(db, QStringLiteral("DELETE FROM names WHERE name_key = ? AND free_from <= ?"),
                {name.key, now});
        // What must be unique is name.key; name.name goes into players as it is to be shown. Two
        // names with the same key therefore count as one.
        QSqlQuery claim = Execute(db,
                                  QStringLiteral("INSERT INTO names (name_key, player, free_from) "
                                                 "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                                  {name.key, Q(key), NullInteger()});
        // Leaves before the insert into players, so a taken name does not use up the key: the
        // player can try again with another one.
        if (claim.numRowsAffected() != 1) {
            result = Registration::NameTaken;
            return;
        }
        Execute(db,
                QStringLiteral("INSERT INTO players (key, name, created, deleted) "
                               "VALUES (?, ?, ?, ?)"),
                {Q(key), name.name, now, NullInteger()});
    });
    return result;
}

// The first update decides everything: it matches just a live player, so a second call returns
// false, changes nothing and cannot push the name's release further out.
bool Store::DeletePlayer(const std::string &key) {
    bool deleted = false;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery player = Execute(
            db, QStringLiteral("UPDATE players SET deleted = ? WHERE key = ? AND deleted IS NULL"),
            {now, Q(key)});
        deleted = player.numRowsAffected() == 1;
        if (!deleted) return;
        // The name's row stays as a reservation. A deletion at 1,000 ms sets free_from to
        // 2,592,001,000 ms, and from that millisecond on RegisterOnce gives the name away.
        Execute(db, QStringLiteral("UPDATE names SET free_from = ? WHERE player = ?"),
                {now + nameQuarantineMs, Q(key)});
        // A verifier may be holding one of these runs. Its Finish then matches no row and returns
        // false.
        Execute(db, QStringLiteral("DELETE FROM runs WHERE player = ?"), {Q(key)});
        Execute(db, QStringLiteral("DELETE FROM tickets WHERE player = ?"), {Q(key)});
    });
    // Comes after the transaction, so whoever acts on the change reads tables that already have
    // it.
    if (deleted) database_.BoardChanged();
    return deleted;
}

Store::Ticket Store::IssueTicket(const std::string &key) {
    Ticket ticket{crypto::RandomId(), crypto::RandomU64(), clock_()};
    database_.Transaction([&](QSqlDatabase &db) {
        // SQL integers are signed, so the seed is stored as the qint64 with the same bits and
        // Claim casts it back: 2^63 + 5 is stored as -2^63 + 5 and returns unchanged. NULL in
        // `started` and `run` means not started and not used.
        Execute(db,
                QStringLiteral("INSERT INTO tickets (id, player, seed, issued, started, run) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {Q(ticket.id), Q(key), static_cast<qint64>(ticket.seed), qint64(ticket.issuedMs),
                 NullInteger(), NullText()});
    });
    return ticket;
}

// The key is part of the lookup, so another player's ticket gives Unknown, just as an id that does
// not exist.
Store::Start Store::StartTicket(const std::string &ticketId, const std::string &key) {
    Start result = Start::Unknown;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery ticket = Execute(
            db,
            QStringLiteral("SELECT issued, started, run FROM tickets WHERE id = ? AND player = ?"),
            {Q(ticketId), Q(key)});
        if (!ticket.next()) return;
        // The order of the tests decides the answer: a ticket with a run is Used however old it
        // is, and one past its lifetime is Expired even if it was started in time. A ticket
        // exactly ticketLifetimeMs old can still be started.
        if (!ticket.value(2).isNull()) {
            result = Start::Used;
        } else if (now - ticket.value(0).toLongLong() > ticketLifetimeMs) {
            result = Start::Expired;
        } else if (!ticket.value(1).isNull()) {
            result = Start::AlreadyStarted; // the first start counts
        } else {
            Execute(db, QStringLiteral("UPDATE tickets SET started = ? WHERE id = ?"),
                    {now, Q(ticketId)});
            result = Start::Started;
        }
    });
    return result;
}

// Looks first for a run of this player with the same replay hash. If there is one, it is returned
// with false, and the seconds, objects and ticket of the new submission are ignored.
std::pair<Store::RunView, bool> Store::SubmitOnce(const Submission &submission) {
    RunView run;
    bool created = false;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery existing = Execute(db,
                                     QStringLiteral("SELECT ") + runColumns +
                                         QStringLiteral(" FROM runs WHERE player = ? AND "
                                                        "replay_sha256 = ?"),
                                     {Q(submission.player), Q(submission.replaySha256)});
        if (existing.next()) {
            run = ReadRun(existing);
            existing.finish();
            // A run first sent without its replay gets it here, with the same change AttachReplay
            // makes. In other states the replay sent again is dropped, so a run already decided
            // does not return to the queue.
            if (run.state == run_state::awaitingReplay && submission.replay) {
                Execute(db, QStringLiteral("UPDATE runs SET replay = ?, state = ? WHERE id = ?"),
                        {*submission.replay, QString(run_state::queued), Q(run.id)});
                // The view was read before the update, so it is changed in step to return what is
                // now stored.
                run.state = run_state::queued;
                run.hasReplay = true;
            }
            return;
        }
        run.id = crypto::RandomId();
        run.seconds = submission.seconds;
        run.objects = submission.objects;
        // The submission brings no end time: the moment the server takes the run in counts, and
        // both the boards' periods and the queue's order rest on it.
        run.endedMs = now;
        run.hasReplay = submission.replay.has_value();
        run.state = run.hasReplay ? run_state::queued : run_state::awaitingReplay;
        if (submission.ticket) {
            TicketFacts facts;
            // The player is read here and not made a condition as in StartTicket, so TicketRefusal
            // gets to see whose ticket it is.
            QSqlQuery ticket =
                Execute(db, QStringLiteral("SELECT player, run, issued FROM tickets WHERE id = ?"),
                        {Q(*submission.ticket)});
            if (ticket.next()) {
                facts.exists = true;
                facts.player = S(ticket.value(0));
                facts.used = !ticket.value(1).isNull();
                facts.issuedMs = ticket.value(2).toLongLong();
            }
            ticket.finish();
            // A refused run is stored too, with its reason. The same replay sent again finds that
            // row and is not judged anew, and the ticket it named is not marked as used by it.
            if (const auto refusal = TicketRefusal(facts, submission.player, now)) {
                run.state = run_state::refused;
                run.reason = *refusal;
            } else {
                // Ties the ticket to this one run: StartTicket answers Used from now on, and
                // Claim's join accepts the ticket through this link.
                Execute(db, QStringLiteral("UPDATE tickets SET run = ? WHERE id = ?"),
                        {Q(run.id), Q(*submission.ticket)});
            }
        }
        // A missing replay is bound as NULL and not as empty bytes, which runColumns would report
        // as a replay that is there. The lease starts as NULL, so a queued run can be claimed at
        // once.
        Execute(
            db,
            QStringLiteral("INSERT INTO runs (id, player, ticket, seconds, objects, replay_sha256, "
                           "replay, ended, state, reason, lease_token, lease_until, attempts) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {Q(run.id), Q(submission.player),
             submission.ticket ? QVariant(Q(*submission.ticket)) : NullText(), run.seconds,
             run.objects, Q(submission.replaySha256),
             submission.replay ? QVariant(*submission.replay)
                               : QVariant(QMetaType::fromType<QByteArray>()),
             now, Q(run.state), Q(run.reason), NullText(), NullInteger()});
        created = true;
    });
    return {run, created};
}

// For the check the caller makes before AttachReplay. Another player's run gives nothing, as if it
// did not exist.
std::optional<std::string> Store::ReplaySha256(const std::string &runId, const std::string &key) {
    std::optional<std::string> sha;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(
            db, QStringLiteral("SELECT replay_sha256 FROM runs WHERE id = ? AND player = ?"),
            {Q(runId), Q(key)});
        if (query.next()) sha = S(query.value(0));
    });
    return sha;
}

// Changes a run just while it awaits its replay. One in another state answers AlreadyThere and
// keeps what it has, also when it was refused before a replay came.
Store::Attach Store::AttachReplay(const std::string &runId, const std::string &key,
                                  const QByteArray &replay) {
    Attach result = Attach::Unknown;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query =
            Execute(db, QStringLiteral("SELECT state FROM runs WHERE id = ? AND player = ?"),
                    {Q(runId), Q(key)});
        if (!query.next()) return;
        // Worked out before finish(), after which the query's values can no longer be read.
        const bool waiting = S(query.value(0)) == run_state::awaitingReplay;
        query.finish();
        if (!waiting) {
            result = Attach::AlreadyThere;
            return;
        }
        // Replay and state change in one statement, so no verifier can claim a queued run that
        // still lacks its replay.
        Execute(db, QStringLiteral("UPDATE runs SET replay = ?, state = ? WHERE id = ?"),
                {replay, QString(run_state::queued), Q(runId)});
        result = Attach::Attached;
    });
    return result;
}

// Gives the run in whatever state it is, refused or waiting too, but to its own player alone.
std::optional<Store::RunView> Store::Run(const std::string &runId, const std::string &key) {
    std::optional<RunView> run;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db,
                                  QStringLiteral("SELECT ") + runColumns +
                                      QStringLiteral(" FROM runs WHERE id = ? AND player = ?"),
                                  {Q(runId), Q(key)});
        if (query.next()) run = ReadRun(query);
    });
    return run;
}

// Two runs can be stored in the same millisecond; the id then settles their order, so it stays the
// same from call to call.
std::vector<Store::RunView> Store::History(const std::string &key, int limit) {
    std::vector<RunView> runs;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db,
                                  QStringLiteral("SELECT ") + runColumns +
                                      QStringLiteral(" FROM runs WHERE player = ? "
                                                     "ORDER BY ended DESC, id LIMIT ?"),
                                  {Q(key), limit});
        while (query.next())
            runs.push_back(ReadRun(query));
    });
    return runs;
}

// Asks for no key. What limits it are the run's state and the join: a queued or refused run, or
// one whose player is deleted, gives nothing.
std::optional<QByteArray> Store::BoardReplay(const std::string &runId) {
    std::optional<QByteArray> replay;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db,
                                  QStringLiteral("SELECT r.replay FROM runs r JOIN players p ON "
                                                 "p.key = r.player AND p.deleted IS NULL "
                                                 "WHERE r.id = ? AND r.state = ?"),
                                  {Q(runId), QString(run_state::board)});
        if (query.next()) replay = query.value(0).toByteArray();
    });
    return replay;
}

// The period is applied before the ranking, so a better run outside it does not hide the best one
// within: with 300 seconds in May and 200 in June, the June board shows 200. The id ends both
// orderings, so equal runs keep their places from page to page.
std::vector<Store::BoardEntry> Store::Board(std::int64_t fromMs, std::int64_t toMs, int offset,
                                            int limit) {
    std::vector<BoardEntry> entries;
    database_.ReadTransaction([&](QSqlDatabase &db) {
        // Each player's best: the most seconds, and of equal seconds the earliest end.
        QSqlQuery query =
            Execute(db,
                    QStringLiteral(
                        "SELECT p.name, b.seconds, b.objects, b.ended, b.id, b.player FROM "
                        "(SELECT id, player, seconds, objects, ended, ROW_NUMBER() OVER "
                        "(PARTITION BY player ORDER BY seconds DESC, ended ASC, id ASC) AS place "
                        "FROM runs WHERE state = ? AND ended >= ? AND ended < ?) b "
                        "JOIN players p ON p.key = b.player AND p.deleted IS NULL "
                        "WHERE b.place = 1 ORDER BY b.seconds DESC, b.ended ASC, b.id ASC "
                        "LIMIT ? OFFSET ?"),
                    {QString(run_state::board), qint64(fromMs), qint64(toMs), limit + 1, offset});
        // With limit 20 and offset 40 up to 21 rows come, places 41 to 61. A 21st means there is
        // another page, and the caller has to leave it out of this one.
        while (query.next())
            entries.push_back({query.value(0).toString(), query.value(1).toInt(),
                               query.value(2).toInt(), query.value(3).toLongLong(),
                               S(query.value(4)), S(query.value(5))});
    });
    return entries;
}

// Picks a run, writes a lease on it and reads what the verifier needs, in one transaction. The
// state stays queued and the lease alone hides the run: if its verifier dies, another Claim can
// take it once lease_until has passed.
std::optional<Store::Job> Store::Claim(std::int64_t leaseMs, Lane lane) {
    std::optional<Job> job;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        // On PostgreSQL other servers' verifiers pass over a row one of them is taking; on
        // SQLite the transaction's write lock keeps the others out until it is taken.
        QString pick = QStringLiteral("SELECT id FROM runs WHERE state = ? AND "
                                      "(lease_until IS NULL OR lease_until < ?) AND "
                                      "seconds >= ? AND seconds < ? "
                                      "ORDER BY ended + seconds * ?, ended, id LIMIT 1");
        if (database_.IsPostgresql()) pick += QStringLiteral(" FOR UPDATE SKIP LOCKED");
        // The order is by ended + seconds * 10. A run ended at 0 that claims 600 seconds sorts at
        // 6000; one ended at 5000 claiming 60 sorts at 5600 and goes first, but ended at 5500 it
        // would sort at 6100 and wait.
        QSqlQuery candidate = Execute(db, pick,
                                      {QString(run_state::queued), now, lane.fromSeconds,
                                       lane.belowSeconds, qint64(queueDelayPerSecondMs)});
        if (!candidate.next()) return;
        Job taken;
        taken.runId = S(candidate.value(0));
        candidate.finish();
        // A new token for each claim marks whose lease it is. Once the run has been taken by
        // another, the old token matches no row in Finish or Release.
        taken.leaseToken = crypto::RandomId();
        Execute(db,
                QStringLiteral("UPDATE runs SET lease_token = ?, lease_until = ?, "
                               "attempts = attempts + 1 WHERE id = ?"),
                {Q(taken.leaseToken), now + leaseMs, Q(taken.runId)});
        // Read after the update, so `attempts` counts this claim too and is 1 the first time. The
        // LEFT JOIN keeps runs without a ticket, and a ticket not tied to this very run counts as
        // none.
        QSqlQuery details = Execute(
            db,
            QStringLiteral("SELECT r.replay, r.seconds, r.objects, r.ended, r.attempts, t.id, "
                           "t.seed, t.started FROM runs r LEFT JOIN tickets t ON "
                           "t.id = r.ticket AND t.run = r.id WHERE r.id = ?"),
            {Q(taken.runId)});
        if (!details.next()) return;
        taken.replay = details.value(0).toByteArray();
        taken.facts.seconds = details.value(1).toInt();
        taken.facts.objects = details.value(2).toInt();
        taken.facts.endedMs = details.value(3).toLongLong();
        taken.attempts = details.value(4).toInt();
        taken.facts.hasTicket = !details.value(5).isNull();
        // Without a ticket the NULL seed reads as 0, so it means something just when hasTicket is
        // true.
        taken.facts.ticketSeed = static_cast<std::uint64_t>(details.value(6).toLongLong());
        if (!details.value(7).isNull()) taken.facts.startedMs = details.value(7).toLongLong();
        job = std::move(taken);
    });
    return job;
}

// A retry leaves the run queued and uses lease_until as a delay without a holder: at 10,000 with a
// delay of 60,000, Claim passes over it until the clock is past 70,000. A final decision sets the
// state and clears the lease.
bool Store::Finish(const Job &job, const RunDecision &decision, std::int64_t retryDelayMs) {
    bool stored = false;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery update =
            decision.retry
                ? Execute(db,
                          QStringLiteral("UPDATE runs SET reason = ?, lease_token = NULL, "
                                         "lease_until = ? WHERE id = ? AND lease_token = ?"),
                          {Q(decision.reason), now + retryDelayMs, Q(job.runId), Q(job.leaseToken)})
                : Execute(db,
                          QStringLiteral("UPDATE runs SET state = ?, reason = ?, "
                                         "lease_token = NULL, lease_until = NULL "
                                         "WHERE id = ? AND lease_token = ? AND state = ?"),
                          {Q(decision.state), Q(decision.reason), Q(job.runId), Q(job.leaseToken),
                           QString(run_state::queued)});
        // No row matches when another claim has replaced the token or the run was deleted. A lease
        // that ran out but was not taken over still has its token, so a late result is stored.
        stored = update.numRowsAffected() == 1;
    });
    if (stored && decision.state == run_state::board) database_.BoardChanged();
    return stored;
}

// Counts by state alone, so runs a verifier holds or that wait out a retry delay are in the number
// too.
int Store::QueuedCount() {
    int count = 0;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, QStringLiteral("SELECT COUNT(*) FROM runs WHERE state = ?"),
                                  {QString(run_state::queued)});
        if (query.next()) count = query.value(0).toInt();
    });
    return count;
}

// Undoes Claim: the lease is cleared and the attempt taken off again, so 1 goes back to 0. The run
// keeps its place in the queue, which depends on its end and seconds. A second call finds the
// token gone and cannot take off another attempt.
bool Store::Release(const std::string &runId, const std::string &leaseToken) {
    bool released = false;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery update = Execute(db,
                                   QStringLiteral("UPDATE runs SET lease_token = NULL, "
                                                  "lease_until = NULL, attempts = attempts - 1 "
                                                  "WHERE id = ? AND lease_token = ? AND state = ?"),
                                   {Q(runId), Q(leaseToken), QString(run_state::queued)});
        released = update.numRowsAffected() == 1;
    });
    return released;
}
