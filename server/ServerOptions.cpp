/*
 * Reads the command line from left to right into ServerOptions, starting from the defaults set
 * there. An option's value may follow an '=' or be the next argument, and is checked as soon as it
 * is read. The first fault ends the parse with the Error action and a message, while a word
 * without leading dashes ends it with the rest as a command. LoadServerOptions and
 * ParseServerConfig use the same parser, so a change to an option's rules holds for the
 * configuration file too.
 */
#include "ServerOptions.h"

#include "http/ClientLimits.h"

namespace {

// Both bounds are allowed. Empty text, text that is no number and a number too large for an int
// all fail through `ok`. `value` is written even when the result is false, so callers pass a
// scratch variable and copy it only on success.
bool Count(const QString &text, int least, int most, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= least && value <= most;
}

// HOST:PORT, the host in brackets for IPv6 ([::1]:8470); PORT alone when `defaultHost` is
// given.
bool HostAndPort(const QString &value, const QString &defaultHost, QString &host,
                 unsigned short &port) {
    // The last colon is the one before the port, since an IPv6 host has colons of its own:
    // "[::1]:8470" gives "[::1]" and 8470, and the brackets then come off. Without a colon the
    // whole text is the port, as mid(0) returns all of it.
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    QString named = colon < 0 ? defaultHost : value.left(colon);
    if (colon >= 0 && named.startsWith(QLatin1Char('[')) && named.endsWith(QLatin1Char(']')))
        named = named.mid(1, named.size() - 2);
    int number = 0;
    // An empty `defaultHost` makes a port alone fail here, as the host is then empty; ":8470"
    // fails even when there is a default. Port 0 is accepted.
    if (colon == 0 || named.isEmpty() || !Count(value.mid(colon + 1), 0, 65535, number))
        return false;
    // `host` and `port` are written only once both parts hold, so a refused value leaves them as
    // they were.
    host = named;
    port = static_cast<unsigned short>(number);
    return true;
}

} // namespace

// The defaults in this text are written by hand: 900 seconds here is the 15 * 60 * 1000 ms of
// ServerOptions::lease. Whoever changes a default there must change it here as well.
QString ServerHelp() {
    return QStringLiteral(
        "Usage: morvane-server [options]\n"
        "       morvane-server [options] backup FILE | restore FILE\n"
        "       morvane-server [options] admin list-runs NAME | remove-run RUN | bar NAME |\n"
        "                                      free-name NAME\n"
        "The world table of Morvane: players, runs, boards, and the verifiers that re-simulate\n"
        "every replay before it counts. The protocol is described in API.md.\n"
        "\n"
        "  --listen HOST:PORT         where to answer HTTP (default 127.0.0.1:8470; [::1]:PORT\n"
        "                             for IPv6)\n"
        "  --database URL             sqlite:PATH or postgresql://user@host:port/database\n"
        "                             (default: SQLite in $STATE_DIRECTORY, else\n"
        "                             $XDG_DATA_HOME/morvane-server/morvane-server.sqlite)\n"
        "  --verifiers N              verifier threads, each with its own worker (default 2;\n"
        "                             0: this server verifies nothing, others may; 1: one\n"
        "                             more is started for long runs only)\n"
        "  --verifier-only            no HTTP listener: only verify runs from the database's\n"
        "                             queue (PostgreSQL, shared with the servers that take\n"
        "                             them); in the configuration file, verifier-only = yes\n"
        "  --metrics-listen [HOST:]PORT\n"
        "                             with --verifier-only: answer GET /metrics and /healthz\n"
        "                             there, nothing else (default: no listener; the host\n"
        "                             127.0.0.1 when only a port is given)\n"
        "  --verifier-program PATH    the verifier worker (default: morvane-verifier beside\n"
        "                             this program, else in ../lib/morvane-server/ from it)\n"
        "  --header-timeout SECONDS   close a client that sends no whole header in time\n"
        "                             (default 10)\n"
        "  --lease SECONDS            how long a verifier holds a run before another may take\n"
        "                             it (default 900)\n"
        "  --trusted-proxy ADDR[,ADDR]\n"
        "                             proxies (nginx) whose X-Forwarded-For header names the\n"
        "                             client, for the limits per client address (default:\n"
        "                             none; the connection's address counts)\n"
        "  --config FILE              read these settings from FILE first, one \"key = value\"\n"
        "                             a line (the keys are the options' names); the command\n"
        "                             line wins\n"
        "  --help                     this text\n"
        "  --version                  the version\n");
}

ParsedOptions ParseServerOptions(const QStringList &arguments) {
    ParsedOptions parsed;
    ServerOptions &options = parsed.options;
    const auto fail = [&](const QString &message) {
        parsed.action = ParsedOptions::Error;
        parsed.error = message;
        return parsed;
    };
    // The first argument is the program's name and is not looked at.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // The first word that is no option starts a command; the rest are its own.
        if (!arguments[i].startsWith(QLatin1String("--"))) {
            // The action stays Run, and a caller tells a command from serving by `command` not
            // being empty. Options written after the command's first word are not read as options.
            parsed.command = arguments.mid(i);
            return parsed;
        }
        QString name = arguments[i], value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // Tells "--database=" from "--database": the first has an empty value and leaves the next
        // argument alone, the second takes the next argument.
        bool inlineValue = false;
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            inlineValue = true;
        }
        // Help and version end the parse at once, so a fault further right goes unreported, while
        // one further left has already returned as an error.
        if (name == QLatin1String("--help")) {
            parsed.action = ParsedOptions::Help;
            return parsed;
        }
        if (name == QLatin1String("--version")) {
            parsed.action = ParsedOptions::Version;
            return parsed;
        }
        if (name == QLatin1String("--verifier-only")) {
            // A flag on the command line; "yes" or "no" as a setting of the file.
            if (inlineValue && value != QLatin1String("yes") && value != QLatin1String("no"))
                return fail(QStringLiteral("--verifier-only is yes or no, not %1").arg(value));
            // The bare flag means yes and takes no word after it. "--verifier-only=no" lets the
            // command line undo a "yes" in the file.
            options.verifierOnly = !inlineValue || value == QLatin1String("yes");
            continue;
        }
        // An option that takes a value needs its name here and a branch below. Missing here, it is
        // refused as unknown; missing below, its value would be read and dropped without a word.
        const QStringList withValue = {
            "--listen", "--database", "--verifiers",     "--verifier-program", "--header-timeout",
            "--lease",  "--config",   "--trusted-proxy", "--metrics-listen"};
        if (!withValue.contains(name)) return fail(QStringLiteral("unknown option %1").arg(name));
        if (!inlineValue) {
            // The next argument is taken whatever it looks like: in "--lease --config", the text
            // "--config" becomes the lease and is then refused as no number.
            if (++i >= arguments.size()) return fail(QStringLiteral("%1 needs a value").arg(name));
            value = arguments[i];
        }
        int number = 0;
        if (name == QLatin1String("--listen")) {
            if (!HostAndPort(value, {}, options.host, options.port))
                return fail(QStringLiteral("--listen is HOST:PORT, not %1").arg(value));
        } else if (name == QLatin1String("--metrics-listen")) {
            if (!HostAndPort(value, QStringLiteral("127.0.0.1"), options.metricsHost,
                             options.metricsPort))
                return fail(QStringLiteral("--metrics-listen is [HOST:]PORT, not %1").arg(value));
            // A flag of its own records that the listener was asked for, because metricsPort
            // cannot show it: 0 is its default and also a port the option accepts.
            options.metricsListen = true;
        } else if (name == QLatin1String("--database")) {
            // The URL is stored unread. RunServerCommand parses it and reports a bad one.
            options.database = value;
        } else if (name == QLatin1String("--verifiers")) {
            if (!Count(value, 0, 64, number))
                return fail(QStringLiteral("--verifiers is a number from 0 to 64"));
            options.verifiers = number;
        } else if (name == QLatin1String("--trusted-proxy")) {
            // Parsed here only to refuse a bad list at startup; the options keep the text itself.
            if (!ParseTrustedProxies(value.toStdString()))
                return fail(QStringLiteral("--trusted-proxy is ADDR[,ADDR...], IP addresses"));
            options.trustedProxies = value;
        } else if (name == QLatin1String("--config")) {
            // Only the path is kept. LoadServerOptions reads the file, and since it passes
            // --config on to the second parse, the path is still set in the final options.
            options.configFile = value;
        } else if (name == QLatin1String("--verifier-program")) {
            options.verifierProgram = value;
        } else if (name == QLatin1String("--header-timeout")) {
            if (!Count(value, 1, 3600, number))
                return fail(QStringLiteral("--header-timeout is a number of seconds, 1 to 3600"));
            // Given in seconds, kept in milliseconds: 10 becomes 10000 ms.
            options.headerTimeout = std::chrono::seconds(number);
        } else if (name == QLatin1String("--lease")) {
            if (!Count(value, 1, 24 * 3600, number))
                return fail(QStringLiteral("--lease is a number of seconds, 1 to 86400"));
            options.lease = std::chrono::seconds(number);
        }
    }
    return parsed;
}
