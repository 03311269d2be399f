#include "Backup.h"

#include "Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Every table of the schema, parents first.
const char *const tables[] = {"schema_version", "players", "names", "nonces", "tickets", "runs"};

std::string Text(const QString &text) {
    return text.toStdString();
}

void SyncFile(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw DatabaseError("cannot write " + Text(path) + ": " + std::strerror(error));
    }
    ::close(fd);
}

// A name beside `file` that nothing has, for the copy being written.
QString PartialName(const QString &file) {
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
           QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".partial");
}

} // namespace

void BackupSqlite(Database &database, const QString &file) {
    if (database.IsPostgresql())
        throw DatabaseError("a PostgreSQL database is backed up with pg_dump (see the manual)");
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        throw DatabaseError(Text(file) + " exists already; it is not overwritten");
    const QString partial = PartialName(file);
    try {
        QSqlDatabase db = database.Connection();
        Execute(db, QStringLiteral("VACUUM INTO ?"), {partial});
        SyncFile(partial);
        // Not rename(): a file made meanwhile under that name is left as it is.
        if (::renameat2(AT_FDCWD, QFile::encodeName(partial).constData(), AT_FDCWD,
                        QFile::encodeName(file).constData(), RENAME_NOREPLACE) != 0)
            throw DatabaseError("cannot name the copy " + Text(file) + ": " + std::strerror(errno));
        SyncFile(QFileInfo(file).absolutePath());
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

void RestoreSqlite(Database &database, const QString &file) {
    if (database.IsPostgresql())
        throw DatabaseError("a PostgreSQL database is restored with pg_restore (see the manual)");
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        throw DatabaseError("cannot read " + Text(file) + ": " + Text(source.errorString()));
    // The backup is checked and upgraded on a copy of its own, never where it lies.
    QTemporaryFile copy(QFileInfo(database.Url().path).absolutePath() +
                        QStringLiteral("/.restore-XXXXXX.sqlite"));
    if (!copy.open())
        throw DatabaseError("cannot make a temporary copy: " + Text(copy.errorString()));
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            throw DatabaseError("cannot read " + Text(file) + ": " + Text(source.errorString()));
        if (copy.write(block) != block.size())
            throw DatabaseError("cannot write a temporary copy: " + Text(copy.errorString()));
    }
    copy.close();
    {
        DatabaseUrl url;
        url.kind = DatabaseUrl::Sqlite;
        url.path = copy.fileName();
        Database backup(url);
        const auto readable = [&] {
            QSqlDatabase db = backup.Connection();
            QSqlQuery check(db);
            if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next() ||
                check.value(0).toString() != QLatin1String("ok"))
                return false;
            QSqlQuery version(db);
            return version.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) &&
                   version.next() && !version.value(0).isNull();
        };
        bool sound = false;
        try {
            sound = readable();
        } catch (const DatabaseError &) {
        }
        if (!sound) throw DatabaseError(Text(file) + " is no sound database of morvane-server's");
        Migrate(backup);
        QSqlDatabase db = backup.Connection();
        ExecuteDirect(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase db = database.Connection();
    Execute(db, QStringLiteral("ATTACH DATABASE ? AS restored"), {copy.fileName()});
    try {
        database.Transaction([&](QSqlDatabase &db) {
            for (const char *table : tables)
                ExecuteDirect(db, QStringLiteral("DELETE FROM main.%1").arg(table));
            for (const char *table : tables)
                ExecuteDirect(
                    db, QStringLiteral("INSERT INTO main.%1 SELECT * FROM restored.%1").arg(table));
        });
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE restored"));
        throw;
    }
    ExecuteDirect(db, QStringLiteral("DETACH DATABASE restored"));
}
