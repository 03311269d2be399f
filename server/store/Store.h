#pragma once

#include "Database.h"
#include "core/Clock.h"
#include "core/Names.h"
#include "runs/RunRules.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// Everything the server keeps, each operation one transaction. Keys and ids are lowercase hex.
class Store {
  public:
    Store(Database &database, Clock clock);

    enum class KeyStatus { Unknown, Live, Deleted };
    KeyStatus Status(const std::string &key);
    std::optional<QString> Name(const std::string &key);

    // False when this key used this nonce before. Nonces are kept until `expiresMs`.
    bool UseNonce(const std::string &key, const std::string &nonce, std::int64_t expiresMs);

    enum class Registration { Registered, KeyHasName, KeyDeleted, NameTaken };
    Registration Register(const std::string &key, const NameCheck &name);
    // The account goes: its runs leave the boards now, its name is free 30 days later.
    bool DeletePlayer(const std::string &key);
    static constexpr std::int64_t nameQuarantineMs = 30LL * 24 * 3600 * 1000;

    struct Ticket {
        std::string id;
        std::uint64_t seed = 0;
        std::int64_t issuedMs = 0;
    };
    Ticket IssueTicket(const std::string &key);

    enum class Start { Started, AlreadyStarted, Unknown, Used, Expired };
    Start StartTicket(const std::string &ticketId, const std::string &key);

    struct Submission {
        std::string player;
        std::optional<std::string> ticket;
        int seconds = 0, objects = 0;
        std::string replaySha256;
        std::optional<QByteArray> replay;
    };
    struct RunView {
        std::string id;
        std::string state;
        std::string reason;
        int seconds = 0, objects = 0;
        std::int64_t endedMs = 0;
        bool hasReplay = false;
    };
    // The run, and whether it is new (false: this player sent this replay before).
    std::pair<RunView, bool> Submit(const Submission &submission);

    enum class Attach { Attached, AlreadyThere, Unknown };
    // `replay` must already match the run's SHA-256 (see ReplaySha256).
    Attach AttachReplay(const std::string &runId, const std::string &key, const QByteArray &replay);
    std::optional<std::string> ReplaySha256(const std::string &runId, const std::string &key);

    std::optional<RunView> Run(const std::string &runId, const std::string &key);
    std::vector<RunView> History(const std::string &key, int limit);
    // Only runs on the boards can be downloaded.
    std::optional<QByteArray> BoardReplay(const std::string &runId);

    struct BoardEntry {
        QString name;
        int seconds = 0, objects = 0;
        std::int64_t endedMs = 0;
        std::string runId;
        std::string player; // the key
    };
    // Each live player's best run ended in [fromMs, toMs), best first; `limit` + 1 are asked
    // for so the caller knows whether there is more.
    std::vector<BoardEntry> Board(std::int64_t fromMs, std::int64_t toMs, int offset, int limit);

    struct Job {
        std::string runId;
        std::string leaseToken;
        int attempts = 0;
        QByteArray replay;
        RunFacts facts;
    };
    // Which runs a verifier takes: those whose claimed seconds are in [from, below).
    struct Lane {
        int fromSeconds = 0;
        int belowSeconds = std::numeric_limits<int>::max();
    };
    // A run waits as if it had come this much later for each second it claims: about what
    // verifying a second costs, so the short go first, and a long one is passed only by runs
    // that came less than its own verifying time after it: nothing waits for ever.
    static constexpr std::int64_t queueDelayPerSecondMs = 10;
    // Takes the first queued run of `lane` nobody holds, for `leaseMs`.
    std::optional<Job> Claim(std::int64_t leaseMs, Lane lane);
    std::optional<Job> Claim(std::int64_t leaseMs) { return Claim(leaseMs, Lane{}); }
    // Stores the decision if the lease is still this job's; false when it was lost.
    bool Finish(const Job &job, const RunDecision &decision, std::int64_t retryDelayMs);
    // Gives a job back untried, as if never taken (the server is stopping); false when its
    // lease was lost already.
    bool Release(const std::string &runId, const std::string &leaseToken);
    // Runs waiting for a verifier (for the log and the tests).
    int QueuedCount();

  private:
    Registration RegisterOnce(const std::string &key, const NameCheck &name);
    std::pair<RunView, bool> SubmitOnce(const Submission &submission);

    Database &database_;
    Clock clock_;
};
