/*
 * Runs one maintenance command against the database and turns its outcome into an exit status.
 * RunServerCommand checks the command word and the database URL first, then opens the database and
 * hands over to the backup, the restore or Admin. Admin maps each verb to one call of Moderation
 * and words the result. Results go to stdout and failures to stderr, so the output of list-runs
 * can be piped on without messages mixed in.
 */
#include "ServerCommands.h"

#include "admin/Moderation.h"
#include "api/Boards.h"
#include "store/Backup.h"
#include "store/Database.h"

#include <cstdio>

namespace {

void Out(const QString &text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
}
int Fail(int status, const QString &text) {
    std::fputs(qPrintable(QStringLiteral("morvane-server: ") + text + QLatin1Char('\n')), stderr);
    return status;
}

// The words are "admin", the verb and its one argument. value(1) gives an empty string when the
// verb is missing, so the count can be checked after it, and words[2] is read only once there are
// exactly three.
int Admin(Database &database, const QStringList &words) {
    Moderation moderation(database, WallClock());
    const QString verb = words.value(1);
    if (words.size() != 3)
        return Fail(2, QStringLiteral("admin takes list-runs NAME, remove-run RUN, bar NAME or "
                                      "free-name NAME"));
    const QString &what = words[2];
    if (verb == QLatin1String("list-runs")) {
        const Moderation::Player player = moderation.RunsOf(what);
        if (!player.found) return Fail(1, QStringLiteral("no player has the name %1").arg(what));
        // One arg call places all three strings at once, so a name that itself holds "%2" is
        // printed as it stands. This line describes the player; one tab-separated line for each
        // run follows, the latest ended first.
        Out(QStringLiteral("%1\t%2\t%3")
                .arg(player.name, QString::fromStdString(player.key),
                     player.barred ? QStringLiteral("barred or deleted") : QStringLiteral("live")));
        for (const Moderation::Run &run : player.runs)
            Out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                    .arg(QString::fromStdString(run.id), QString::fromStdString(run.state))
                    .arg(run.seconds)
                    .arg(run.objects)
                    .arg(QString::fromStdString(UtcDate(run.endedMs)),
                         QString::fromStdString(run.reason)));
        return 0;
    }
    if (verb == QLatin1String("remove-run")) {
        if (!moderation.RemoveRun(what.toStdString()))
            return Fail(1, QStringLiteral("there is no run %1").arg(what));
        Out(QStringLiteral("run %1 removed from the boards").arg(what));
        return 0;
    }
    if (verb == QLatin1String("bar")) {
        if (!moderation.Bar(what))
            return Fail(1, QStringLiteral("no live player has the name %1").arg(what));
        Out(QStringLiteral("%1 is barred; the name stays taken until free-name").arg(what));
        return 0;
    }
    if (verb == QLatin1String("free-name")) {
        switch (moderation.FreeName(what)) {
        case Moderation::Free::Freed:
            Out(QStringLiteral("the name %1 is free").arg(what));
            return 0;
        case Moderation::Free::Live:
            return Fail(1, QStringLiteral("%1 belongs to a live player; bar them first").arg(what));
        case Moderation::Free::Unknown:
            // Unknown also stands for text that is no valid name; both leave the switch for the
            // failure below.
            break;
        }
        return Fail(1, QStringLiteral("no player has or had the name %1").arg(what));
    }
    return Fail(2, QStringLiteral("unknown admin command %1").arg(verb));
}

} // namespace

// `command` must hold at least one word. An unknown command, or a backup or restore without
// exactly one file, ends with 2 before the database is opened; the words after "admin" are checked
// by Admin, once it is open.
int RunServerCommand(const ServerOptions &options, const QStringList &command) {
    const QString &verb = command[0];
    const bool known = verb == QLatin1String("backup") || verb == QLatin1String("restore") ||
                       verb == QLatin1String("admin");
    if (!known) return Fail(2, QStringLiteral("unknown command %1 (see --help)").arg(verb));
    if (verb != QLatin1String("admin") && command.size() != 2)
        return Fail(2, QStringLiteral("%1 takes one FILE").arg(verb));
    QString error;
    const auto url = ParseDatabaseUrl(
        options.database.isEmpty() ? DefaultDatabaseUrl() : options.database, error);
    // A URL that cannot be read counts as misuse, 2, whereas a DatabaseError thrown while opening
    // or working gives 1.
    if (!url) return Fail(2, error);
    Database database(*url);
    try {
        database.Open();
        if (verb == QLatin1String("backup")) {
            BackupSqlite(database, command[1]);
            Out(QStringLiteral("backed up to %1").arg(command[1]));
            return 0;
        }
        if (verb == QLatin1String("restore")) {
            RestoreSqlite(database, command[1]);
            Out(QStringLiteral("restored from %1").arg(command[1]));
            return 0;
        }
        return Admin(database, command);
    } catch (const DatabaseError &failure) {
        return Fail(1, QString::fromStdString(failure.what()));
    }
}
