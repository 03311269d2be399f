#pragma once

#include "ServerOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The configuration file (/etc/morvane-server.conf): one "key = value" a line, each key a
// long option's name without its dashes ("listen = 127.0.0.1:8470"); blank lines and lines
// that start with '#' are skipped. Every option that takes a value has its key.

// The file's settings as command-line arguments ("--listen=..."); on any fault, nothing and
// `error` says where and why.
QStringList ParseServerConfig(const QByteArray &text, QString &error);

// The command line, with the file named by --config read first: the command line's own
// options win over the file's.
ParsedOptions LoadServerOptions(const QStringList &arguments);

inline constexpr qsizetype serverConfigLimit = 64 * 1024;
