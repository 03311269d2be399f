#pragma once

#include "Database.h"

#include <QString>

// A copy of an SQLite database taken while servers use it (VACUUM INTO: one consistent
// snapshot), written under a temporary name beside `file` and renamed to it only when whole.
// An existing `file` is never overwritten. Throws DatabaseError with the reason.
void BackupSqlite(Database &database, const QString &file);

// Puts a backup's data in place of the database's, in one transaction, so that a server
// using the database meanwhile sees either all of the old data or all of the backup's. A
// backup of an older schema is upgraded first (on a copy; `file` itself is only read).
// Throws DatabaseError when `file` is no readable database of this server's.
void RestoreSqlite(Database &database, const QString &file);
