/*
 * Turns a configuration file into command-line arguments and merges them with the real ones.
 * LoadServerOptions parses the command line once to find the file, has ParseServerConfig translate
 * it, then parses both together. Each setting goes through ParseServerOptions on its own first, so
 * a bad value is reported with its line in the file. The first fault ends the reading and no
 * setting is kept.
 */
#include "ServerConfig.h"

#include <QFile>
#include <QStringDecoder>

QStringList ParseServerConfig(const QByteArray &text, QString &error) {
    error.clear();
    if (text.size() > serverConfigLimit) {
        error = QStringLiteral("larger than %1 bytes").arg(serverConfigLimit);
        return {};
    }
    if (text.contains('\0')) {
        error = QStringLiteral("not text (it holds a NUL byte)");
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(text);
    if (decoder.hasError()) {
        error = QStringLiteral("not UTF-8");
        return {};
    }
    QStringList arguments;
    QStringList seen;
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a file with CRLF line ends.
        const QString line = lines[i].trimmed();
        const auto fail = [&](const QString &why) {
            error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return QStringList();
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // The first '=' divides the line, so a value may hold more of them, as a database URL can.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) return fail(QStringLiteral("not \"key = value\""));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // "config" has to be refused by name: as an option it would parse well, but a file named
        // inside the file is not read.
        if (key.isEmpty() || key.startsWith(QLatin1Char('-')) || key.contains(QLatin1Char(' ')) ||
            key == QLatin1String("config") || key == QLatin1String("help") ||
            key == QLatin1String("version"))
            return fail(QStringLiteral("\"%1\" is not a setting").arg(key));
        if (value.isEmpty()) return fail(QStringLiteral("%1 needs a value").arg(key));
        // On the command line a repeated option replaces the earlier one; in the file it is an
        // error.
        if (seen.contains(key)) return fail(QStringLiteral("%1 is set twice").arg(key));
        seen.append(key);
        // Each setting is read as its option would be, so the file says no more nor less.
        const QString argument = QStringLiteral("--%1=%2").arg(key, value);
        const ParsedOptions one = ParseServerOptions({QStringLiteral("morvane-server"), argument});
        if (one.action != ParsedOptions::Run || !one.command.isEmpty())
            return fail(one.error.isEmpty() ? QStringLiteral("\"%1\" is not a setting").arg(key)
                                            : one.error);
        arguments.append(argument);
    }
    return arguments;
}

ParsedOptions LoadServerOptions(const QStringList &arguments) {
    // A faulty command line, --help and --version all return here, before the file is touched.
    ParsedOptions parsed = ParseServerOptions(arguments);
    if (parsed.action != ParsedOptions::Run || parsed.options.configFile.isEmpty()) return parsed;
    const QString path = parsed.options.configFile;
    const auto fail = [&](const QString &why) {
        ParsedOptions failed;
        failed.action = ParsedOptions::Error;
        failed.error = path + QStringLiteral(": ") + why;
        return failed;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    // One byte more than the limit is asked for: 65537 bytes are enough for ParseServerConfig to
    // see that the file is too large, without loading the rest.
    const QByteArray text = file.read(serverConfigLimit + 1);
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    QString error;
    const QStringList settings = ParseServerConfig(text, error);
    if (!error.isEmpty()) return fail(error);
    // The order decides who wins, since a later option overwrites an earlier one: `lease = 60` in
    // the file and --lease 90 give 90. The settings must also stand before the command line's
    // words, because parsing stops at a command such as "backup".
    QStringList merged{arguments.value(0)};
    merged += settings;
    merged += arguments.mid(1);
    return ParseServerOptions(merged);
}
