#include "Schema.h"

#include "Database.h"

#include <QStringList>

namespace {

// Version 1. Times are milliseconds since 1970 UTC; keys and hashes lowercase hex; seeds
// the 64 bits of the game's seed read as a signed number. No address of any client is kept.
QStringList VersionOne(bool postgresql) {
    const QString blob = postgresql ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    return {
        QStringLiteral("CREATE TABLE players (key TEXT PRIMARY KEY, name TEXT NOT NULL, "
                       "created BIGINT NOT NULL, deleted BIGINT)"),
        // A name's key stays taken by its player, and for 30 days after the account is gone.
        QStringLiteral("CREATE TABLE names (name_key TEXT PRIMARY KEY, player TEXT NOT NULL, "
                       "free_from BIGINT)"),
        QStringLiteral("CREATE TABLE nonces (player TEXT NOT NULL, nonce TEXT NOT NULL, "
                       "expires BIGINT NOT NULL, PRIMARY KEY (player, nonce))"),
        QStringLiteral("CREATE INDEX nonces_by_expiry ON nonces (expires)"),
        QStringLiteral("CREATE TABLE tickets (id TEXT PRIMARY KEY, player TEXT NOT NULL, "
                       "seed BIGINT NOT NULL, issued BIGINT NOT NULL, started BIGINT, run TEXT)"),
        QStringLiteral("CREATE TABLE runs (id TEXT PRIMARY KEY, player TEXT NOT NULL, "
                       "ticket TEXT, seconds INTEGER NOT NULL, objects INTEGER NOT NULL, "
                       "replay_sha256 TEXT NOT NULL, replay %1, ended BIGINT NOT NULL, "
                       "state TEXT NOT NULL, reason TEXT NOT NULL, lease_token TEXT, "
                       "lease_until BIGINT, attempts INTEGER NOT NULL, "
                       "UNIQUE (player, replay_sha256))")
            .arg(blob),
        QStringLiteral("CREATE INDEX runs_by_state ON runs (state, ended)"),
        QStringLiteral("CREATE INDEX runs_by_player ON runs (player, ended)"),
    };
}

} // namespace

void Migrate(Database &database) {
    database.Transaction([&](QSqlDatabase &db) {
        ExecuteDirect(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version "
                                         "(version INTEGER NOT NULL)"));
    });
    int version = 0;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, QStringLiteral("SELECT MAX(version) FROM schema_version"));
        if (query.next() && !query.value(0).isNull()) version = query.value(0).toInt();
    });
    if (version > currentSchemaVersion)
        throw DatabaseError("the database's schema is version " + std::to_string(version) +
                            ", newer than this server's " + std::to_string(currentSchemaVersion));
    const QList<QStringList> steps = {VersionOne(database.IsPostgresql())};
    for (int next = version + 1; next <= currentSchemaVersion; ++next) {
        database.Transaction([&](QSqlDatabase &db) {
            // Another server may be migrating too: the first to hold the lock does it.
            if (database.IsPostgresql())
                ExecuteDirect(db, QStringLiteral("LOCK TABLE schema_version IN EXCLUSIVE MODE"));
            QSqlQuery query =
                Execute(db, QStringLiteral("SELECT COUNT(*) FROM schema_version WHERE version = ?"),
                        {next});
            if (query.next() && query.value(0).toInt() > 0) return;
            for (const QString &statement : steps[next - 1])
                ExecuteDirect(db, statement);
            Execute(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {next});
        });
    }
}
