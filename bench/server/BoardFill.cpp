#include "BoardFill.h"

#include <QString>
#include <unistd.h>

namespace {

// The numbers 1..n, as each engine writes them.
QString Numbers(bool postgresql, qint64 n) {
    if (postgresql) return QStringLiteral("SELECT generate_series(1::bigint, %1) AS i").arg(n);
    return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                          "WHERE i < %1) SELECT i FROM s")
        .arg(n);
}

// 64 (or 32) hex digits of an integer expression.
QString Hex(bool postgresql, const QString &expression, int digits) {
    if (postgresql) return "lpad(to_hex(" + expression + "), " + QString::number(digits) + ", '0')";
    return "printf('%0" + QString::number(digits) + "x', " + expression + ")";
}

} // namespace

void FillBoard(Database &database, int players, int runs, std::int64_t nowMs) {
    const bool pg = database.IsPostgresql();
    const qint64 monthMs = 30LL * 24 * 3600 * 1000;
    // Put together by hand: the hex formats' own '%' would confuse QString::arg.
    const QString players_ = Numbers(pg, players), runs_ = Numbers(pg, runs);
    const QString key = Hex(pg, "i", 64);
    const QString runPlayer = Hex(pg, "(i % " + QString::number(players) + ") + 1", 64);
    const QString now = QString::number(nowMs), month = QString::number(monthMs);
    database.Transaction([&](QSqlDatabase &db) {
        ExecuteDirect(db, "INSERT INTO players (key, name, created, deleted) SELECT " + key +
                              ", 'Player ' || i, " + QString::number(nowMs - monthMs) +
                              ", NULL FROM (" + players_ + ") n");
        ExecuteDirect(db,
                      "INSERT INTO names (name_key, player, free_from) SELECT 'player ' || i, " +
                          key + ", NULL FROM (" + players_ + ") n");
        // Run i is player (i mod players) + 1's; lengths and ends scattered by multiplying.
        ExecuteDirect(db, "INSERT INTO runs (id, player, ticket, seconds, objects, replay_sha256, "
                          "replay, ended, state, reason, lease_token, lease_until, attempts) "
                          "SELECT " +
                              Hex(pg, "i", 32) + ", " + runPlayer +
                              ", NULL, (i * 7919) % 600 + 1, (i * 31) % 40 + 5, " + key +
                              ", NULL, " + now + " - (i * 104729) % " + month +
                              ", 'board', '', NULL, NULL, 1 FROM (" + runs_ + ") n");
    });
    // Outside a transaction, as VACUUM must be: PostgreSQL's own vacuum and checkpoint would
    // otherwise do it in the middle of the measurement.
    if (pg) {
        QSqlDatabase db = database.Connection();
        ExecuteDirect(db, QStringLiteral("VACUUM ANALYZE"));
        ExecuteDirect(db, QStringLiteral("CHECKPOINT"));
    }
    // What was written goes to the disk now rather than while the server is measured.
    ::sync();
}
