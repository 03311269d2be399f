#include "Schema.h"

#include "Database.h"
#include "core/Names.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

// Version 2: names' keys are folded in full (Straße is STRASSE), where version 1 folded one
// character to one. A name whose new key another already holds (one whose key is unchanged,
// else the one registered first) keeps its old key: both players keep their names, and the
// name stays taken as long as the holder keeps it.
void VersionTwo(QSqlDatabase &db) {
    struct Name {
        QString oldKey, newKey, shown, player;
        QVariant freeFrom;
    };
    std::vector<Name> changed;
    QSet<QString> taken;
    QHash<QString, QString> holder; // a final key, and the name that holds it
    QSqlQuery query = Execute(db, QStringLiteral("SELECT n.name_key, n.player, n.free_from, "
                                                 "p.name FROM names n LEFT JOIN players p ON "
                                                 "p.key = n.player ORDER BY p.created, n.player"));
    while (query.next()) {
        Name name{query.value(0).toString(),
                  {},
                  query.value(3).toString(),
                  query.value(1).toString(),
                  query.value(2)};
        name.newKey = query.value(3).isNull() ? name.oldKey : NameKey(name.shown);
        if (name.newKey == name.oldKey) {
            taken.insert(name.oldKey);
            holder.insert(name.oldKey, name.shown);
        } else {
            changed.push_back(std::move(name));
        }
    }
    query.finish();
    std::vector<Name *> later;
    for (Name &name : changed) { // the earliest first
        if (taken.contains(name.newKey)) {
            later.push_back(&name);
            continue;
        }
        taken.insert(name.newKey);
        holder.insert(name.newKey, name.shown);
    }
    QStringList collisions;
    for (Name *name : later) {
        collisions << QStringLiteral("\"%1\" (as \"%2\")").arg(name->shown, holder[name->newKey]);
        // Its old key can only be taken by a new key that is not its own (no name known);
        // then one no name can fold to (U+001F is not allowed in a name).
        name->newKey =
            taken.contains(name->oldKey) ? name->oldKey + QChar(0x1F) + name->player : name->oldKey;
        taken.insert(name->newKey);
    }
    for (const Name &name : changed)
        if (name.newKey != name.oldKey)
            Execute(db, QStringLiteral("DELETE FROM names WHERE name_key = ?"), {name.oldKey});
    for (const Name &name : changed)
        if (name.newKey != name.oldKey)
            Execute(
                db,
                QStringLiteral("INSERT INTO names (name_key, player, free_from) VALUES (?, ?, ?)"),
                {name.newKey, name.player,
                 name.freeFrom.isNull() ? NullInteger() : QVariant(name.freeFrom.toLongLong())});
    if (!collisions.isEmpty())
        std::fprintf(stderr,
                     "morvane-server: names now the same as one registered before, both kept: "
                     "%s\n",
                     qPrintable(collisions.join(QStringLiteral(", "))));
}

using Step = std::function<void(QSqlDatabase &)>;

Step Statements(const QStringList &statements) {
    return [statements](QSqlDatabase &db) {
        for (const QString &statement : statements)
            ExecuteDirect(db, statement);
    };
}

} // namespace

void Migrate(Database &database) {
    MigrateTo(database, currentSchemaVersion);
}

void MigrateTo(Database &database, int target) {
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
    const std::vector<Step> steps = {Statements(VersionOne(database.IsPostgresql())), VersionTwo};
    for (int next = version + 1; next <= target; ++next) {
        database.Transaction([&](QSqlDatabase &db) {
            // Another server may be migrating too: the first to hold the lock does it.
            if (database.IsPostgresql())
                ExecuteDirect(db, QStringLiteral("LOCK TABLE schema_version IN EXCLUSIVE MODE"));
            QSqlQuery query =
                Execute(db, QStringLiteral("SELECT COUNT(*) FROM schema_version WHERE version = ?"),
                        {next});
            if (query.next() && query.value(0).toInt() > 0) return;
            steps[next - 1](db);
            Execute(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {next});
        });
    }
}
