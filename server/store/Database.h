#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Where the data lives: "sqlite:PATH" or "postgresql://user[:password]@host[:port]/db".
struct DatabaseUrl {
    enum Kind { Sqlite, Postgresql } kind = Sqlite;
    QString path; // SQLite's file
    QString user, password, host, name;
    int port = 5432;
};

std::optional<DatabaseUrl> ParseDatabaseUrl(const QString &url, QString &error);
// The embedded default: $STATE_DIRECTORY (set by systemd) or $XDG_DATA_HOME/morvane-server/.
QString DefaultDatabaseUrl();

// Its text is one line, whatever the driver said: it goes to stderr as it is.
struct DatabaseError : std::runtime_error {
    explicit DatabaseError(const std::string &what) : std::runtime_error(OneLine(what)) {}
    static std::string OneLine(std::string text);
};

// One connection per thread, opened on the thread's first use. The same statements run on
// both engines; only a few words of the schema differ (see Schema.cpp).
class Database {
  public:
    explicit Database(DatabaseUrl url);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool IsPostgresql() const { return url_.kind == DatabaseUrl::Postgresql; }
    const DatabaseUrl &Url() const { return url_; }

    // This thread's connection; throws DatabaseError when it cannot be opened. After a
    // PostgreSQL that could not be reached, one thread tries again at a time, a second
    // after, and meanwhile the others fail at once rather than each wait out the network.
    QSqlDatabase Connection();

    // Runs `work` in one transaction: committed when it returns, rolled back when it throws.
    // SQLite takes its write lock at the start, so two writers never meet half-way.
    void Transaction(const std::function<void(QSqlDatabase &)> &work);
    // The same for work that only reads: on SQLite it takes no write lock, so that a long
    // read (a large board) holds up no writer and no writer holds it up.
    void ReadTransaction(const std::function<void(QSqlDatabase &)> &work);

    // Opens, sets up and migrates the schema; throws DatabaseError.
    void Open();

    // Moved on after each change of the boards made through this object (a run reaching
    // them, a player deleted), so that what was read of them can be known to be stale.
    void BoardChanged() { ++boardGeneration_; }
    std::uint64_t BoardGeneration() const { return boardGeneration_; }

  private:
    void Run(const QString &begin, const std::function<void(QSqlDatabase &)> &work);

    DatabaseUrl url_;
    const int instance_;
    std::mutex mutex_;
    std::vector<QString> connections_;
    std::atomic<std::uint64_t> boardGeneration_{0};
    std::atomic<bool> unreached_{false};
    std::atomic<std::int64_t> tryAgainAtMs_{0}; // on the steady clock
};

// A prepared statement with `?` parameters bound in order; throws DatabaseError on failure.
QSqlQuery Execute(QSqlDatabase &db, const QString &sql,
                  std::initializer_list<QVariant> values = {});

// A statement without parameters, not prepared: transactions' own statements and pragmas.
void ExecuteDirect(QSqlDatabase &db, const QString &sql);

// A null of a given type, for binding.
QVariant NullInteger();
QVariant NullText();
