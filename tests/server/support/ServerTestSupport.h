#pragma once

#include "LoopbackPort.h"
#include "api/Api.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "store/Database.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A clock the test moves by hand; copies share the time.
class TestClock {
  public:
    explicit TestClock(std::int64_t startMs = 1798804800000); // 2027-01-01 12:00 UTC, a Friday
    Clock clock() const;
    std::int64_t Now() const { return *now_; }
    void Set(std::int64_t ms) { *now_ = ms; }
    void Advance(std::int64_t ms) { *now_ += ms; }

  private:
    std::shared_ptr<std::atomic<std::int64_t>> now_;
};

// A player's key pair, signing requests as the game does.
class TestPlayer {
  public:
    TestPlayer();
    const std::string &Key() const { return keyHex_; }
    // A signed request at `timeSeconds`, with a fresh nonce unless one is given.
    ApiRequest Signed(const std::string &method, const std::string &target, const std::string &body,
                      std::int64_t timeSeconds, const std::string &nonce = {}) const;
    std::string Authorization(const std::string &method, const std::string &target,
                              const std::string &body, std::int64_t timeSeconds,
                              const std::string &nonce = {}) const;

  private:
    crypto::PublicKey public_{};
    crypto::SecretKey secret_{};
    std::string keyHex_;
};

// A PostgreSQL server of the test's own: initdb and postgres in a temporary folder, on a free
// loopback port, run as an unprivileged user when the test runs as root (PostgreSQL refuses
// root). Stopped when this goes.
class PostgresInstance {
  public:
    PostgresInstance();
    ~PostgresInstance();
    PostgresInstance(const PostgresInstance &) = delete;
    PostgresInstance &operator=(const PostgresInstance &) = delete;

    // Before Start: listening on `address` (port 5432) instead of a loopback port, started
    // through `launcher` (e.g. ip netns exec NAME), trusting clients from `clients` (a CIDR).
    void ListenOn(const QString &address, const QStringList &launcher, const QString &clients);
    // False, with the reason, when it could not start.
    bool Start(QString &error);
    // Stopped and started again on the same port with the same data.
    bool Restart(QString &error);
    // A new empty database on it.
    QString NewDatabaseUrl();
    int Port() const { return port_; }

  private:
    QStringList AsOwner(const QString &program, const QStringList &arguments) const;
    bool Launch(QString &error);
    void Stop();

    QTemporaryDir folder_;
    QString bin_;
    QString host_ = QStringLiteral("127.0.0.1");
    QStringList launcher_;
    QString clients_;
    int port_ = 0;
    int databases_ = 0;
    QProcess server_;
};

// The suites run once on SQLite and once on PostgreSQL: MORVANE_TEST_BACKEND says which.
class TestBackend {
  public:
    TestBackend();
    bool Start(QString &error);
    bool IsPostgresql() const { return postgresql_; }
    QString Name() const { return postgresql_ ? "postgresql" : "sqlite"; }
    // A fresh, migrated, empty database.
    std::unique_ptr<Database> FreshDatabase();
    QString FreshUrl();

  private:
    bool postgresql_ = false;
    std::unique_ptr<PostgresInstance> postgres_;
    QTemporaryDir sqliteFolder_;
    int files_ = 0;
};

// A fresh database with the API over it, at a clock of the test's.
class ApiHarness {
  public:
    explicit ApiHarness(TestBackend &backend, std::function<void()> runQueued = {});
    TestClock clock;
    std::unique_ptr<Database> database;
    std::unique_ptr<Api> api;

    std::int64_t NowSeconds() const { return clock.Now() / 1000; }
    ApiResponse Get(const std::string &target);
    ApiResponse Call(const TestPlayer &player, const std::string &method, const std::string &target,
                     const std::string &body = {});
    // Registers the player under `name`; false when the server refused.
    bool Register(const TestPlayer &player, const QString &name);
    // A ticket's id and seed.
    std::pair<std::string, std::uint64_t> Ticket(const TestPlayer &player);
};

QJsonObject JsonOf(const ApiResponse &response);
QString ErrorCode(const ApiResponse &response);
