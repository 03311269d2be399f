#pragma once

#include "ServerOptions.h"

#include <QStringList>

// The commands beside serving: backup FILE, restore FILE, admin list-runs NAME | remove-run
// RUN | bar NAME | free-name NAME. Each opens the database the options name (migrating it),
// does its work in transactions and says what it did on stdout, or why not on stderr.
// Gives the exit status: 0 done, 1 failed, 2 misused.
int RunServerCommand(const ServerOptions &options, const QStringList &command);
