/*
 * Carries out a moderator's work on players, their names and their runs, each call in one
 * transaction. Names are looked up through the names table by the key that CheckName derives, not
 * by the text typed. A player counts as live while `deleted` is null: Bar sets that mark and
 * reserves the name, and FreeName releases a name only after the mark is set. Bar and RemoveRun
 * change what the boards show, so they report it to the database object; FreeName deletes a row of
 * names alone and does not.
 */
#include "Moderation.h"

#include "core/Names.h"
#include "runs/RunRules.h"

#include <limits>

namespace {

// The names table's key for what a moderator typed; empty when it is no name at all.
QString TypedNameKey(const QString &name) {
    const NameCheck check = CheckName(name);
    return check.ok ? check.key : QString();
}

} // namespace

Moderation::Moderation(Database &database, Clock clock)
    : database_(database), clock_(std::move(clock)) {}

Moderation::Player Moderation::RunsOf(const QString &name) {
    Player player;
    const QString key = TypedNameKey(name);
    if (key.isEmpty()) return player;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery found = Execute(db,
                                  QStringLiteral("SELECT p.key, p.name, p.deleted FROM names n "
                                                 "JOIN players p ON p.key = n.player "
                                                 "WHERE n.name_key = ?"),
                                  {key});
        // Returning here leaves `found` unset. The name's own row leads to the player, so after
        // FreeName the player is no longer reached by that name, though the runs are still stored.
        if (!found.next()) return;
        player.found = true;
        player.key = found.value(0).toString().toStdString();
        player.name = found.value(1).toString();
        // The mark is the same for a barred player and a deleted account, so the two cannot be
        // told apart here.
        player.barred = !found.value(2).isNull();
        QSqlQuery runs = Execute(db,
                                 QStringLiteral("SELECT id, state, reason, seconds, objects, ended "
                                                "FROM runs WHERE player = ? ORDER BY ended DESC"),
                                 {QString::fromStdString(player.key)});
        while (runs.next())
            player.runs.push_back({runs.value(0).toString().toStdString(),
                                   runs.value(1).toString().toStdString(),
                                   runs.value(2).toString().toStdString(), runs.value(3).toInt(),
                                   runs.value(4).toInt(), runs.value(5).toLongLong()});
    });
    return player;
}

bool Moderation::RemoveRun(const std::string &runId) {
    bool removed = false;
    database_.Transaction([&](QSqlDatabase &db) {
        // A verifier holding it loses its lease: its verdict is not stored over this one.
        QSqlQuery update = Execute(
            db,
            QStringLiteral("UPDATE runs SET state = ?, reason = ?, "
                           "lease_token = NULL, lease_until = NULL "
                           "WHERE id = ?"),
            {QString(run_state::refused), QString(removedReason), QString::fromStdString(runId)});
        // Only the id is matched, so false means there is no such run. A run refused earlier
        // matches too: its reason is replaced and the call returns true.
        removed = update.numRowsAffected() == 1;
    });
    // Reported once the transaction has ended, and only if a row was changed.
    if (removed) database_.BoardChanged();
    return removed;
}

bool Moderation::Bar(const QString &name) {
    const QString key = TypedNameKey(name);
    if (key.isEmpty()) return false;
    bool barred = false;
    const qint64 now = clock_();
    database_.Transaction([&](QSqlDatabase &db) {
        // An unknown name makes the subquery null, which equals no key, so no row changes. A
        // player already marked is left out by "deleted IS NULL": barring twice returns false and
        // keeps the first time.
        QSqlQuery update =
            Execute(db,
                    QStringLiteral("UPDATE players SET deleted = ? WHERE deleted IS NULL AND key = "
                                   "(SELECT player FROM names WHERE name_key = ?)"),
                    {now, key});
        barred = update.numRowsAffected() == 1;
        // Held until a moderator frees it, not for the 30 days of a deleted account.
        if (barred)
            Execute(db, QStringLiteral("UPDATE names SET free_from = ? WHERE name_key = ?"),
                    {std::numeric_limits<qint64>::max(), key});
    });
    if (barred) database_.BoardChanged();
    return barred;
}

Moderation::Free Moderation::FreeName(const QString &name) {
    const QString key = TypedNameKey(name);
    // Text that is no valid name gets the same answer as a name nobody holds.
    if (key.isEmpty()) return Free::Unknown;
    Free result = Free::Unknown;
    database_.Transaction([&](QSqlDatabase &db) {
        QSqlQuery found = Execute(db,
                                  QStringLiteral("SELECT p.deleted FROM names n JOIN players p "
                                                 "ON p.key = n.player WHERE n.name_key = ?"),
                                  {key});
        if (!found.next()) return;
        // A null mark means the player is live. The name stays theirs and nothing is deleted.
        if (found.value(0).isNull()) {
            result = Free::Live;
            return;
        }
        // Only the link from name to player goes; the player's row keeps its mark, so freeing the
        // name does not lift the bar.
        Execute(db, QStringLiteral("DELETE FROM names WHERE name_key = ?"), {key});
        result = Free::Freed;
    });
    return result;
}
