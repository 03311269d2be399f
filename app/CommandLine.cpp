/*
 * Reads the command line in three passes that share one option table, built by `describe`, and one
 * check, `problemOf`. The first pass answers help, version and mistakes before a display is
 * needed, the second looks up the replay to verify, and the third runs on what the application
 * object has left in argv and hands the game its settings. Each pass builds its own parser and
 * parses anew, so no state carries over between them.
 */
#include "CommandLine.h"

#include "Language.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
// Options Qt's application object and its platforms take for themselves, with a value or
// without. Which of them the platform at hand takes is settled once it is open.
const char *const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "geometry",
                                           "qwindowtitle",
                                           "title",
                                           "qwindowicon",
                                           "icon",
                                           "session",
                                           "style",
                                           "stylesheet",
                                           "display",
                                           "name",
                                           "visual",
                                           "qmljsdebugger"};
const char *const kQtFlags[] = {"reverse", "testability", "widgetcount", "nograb", "dograb"};

// The descriptions are translated as the object is built, so one made before the translations are
// installed keeps the source texts. The same object serves to describe the parser and to ask it
// afterwards what was set.
struct GameOptions {
    QCommandLineOption help{{"h", "help"},
                            QCoreApplication::translate("CommandLine", "Displays this help.")};
    QCommandLineOption version{{"v", "version"},
                               QCoreApplication::translate("CommandLine", "Displays the version.")};
    QCommandLineOption mute{"mute", QCoreApplication::translate(
                                        "CommandLine", "Starts without sound (m switches it on).")};
    QCommandLineOption verify{
        "verify",
        QCoreApplication::translate(
            "CommandLine",
            "Plays a replay again without a display and says whether it plays exactly "
            "as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the "
            "first second that differs (1)."),
        "FILE"};
    QCommandLineOption server{
        "server",
        QCoreApplication::translate("CommandLine",
                                    "Takes part in the world table at this address for this run, "
                                    "without changing the settings."),
        "URL"};
    QCommandLineOption player{
        "player",
        QCoreApplication::translate("CommandLine", "The name on the world table for this run."),
        "NAME"};
};

// `withQtOptions` decides whether Qt's names count as known or as mistakes. Those names must not
// repeat one of the game's own, since a parser refuses to add a name twice.
void describe(QCommandLineParser &parser, const GameOptions &options, bool withQtOptions) {
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine",
        "Morvane, a little mouse-skill game: keep the pointer inside the silver playground and\n"
        "away from the bouncing squares. See morvane(6)."));
    // Qt's own options are single words after one dash (-platform); they must not read as
    // a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.help);
    parser.addOption(options.version);
    parser.addOption(options.mute);
    parser.addOption(options.verify);
    parser.addOption(options.server);
    parser.addOption(options.player);
    parser.addPositionalArgument(
        "FILE",
        QCoreApplication::translate("CommandLine",
                                    "A replay to watch (a .morvane-replay file), instead of the "
                                    "menu."),
        "[FILE]");
    if (!withQtOptions) return;
    for (const char *name : kQtOptionsWithValue) {
        // The value name makes the parser take the next argument along: in `-platform offscreen`,
        // "offscreen" is then no replay file. The flags below have none, so what follows them
        // stays an argument of its own.
        QCommandLineOption option(QString::fromLatin1(name), QString(), "value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The program name stays in front, because `parse` skips the first entry.
QStringList argumentsOf(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE *stream, const QString &text) {
    // Written with fputs, so a percent sign in the text is plain text. The temporary bytes last
    // until the call is over.
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// What is wrong with the command line, in the player's language once the translations are
// in; empty when nothing is.
QString problemOf(QCommandLineParser &parser, const QStringList &arguments) {
    // `parse` reports failure and returns, where `process` would end the program itself. An option
    // error comes before a surplus file.
    if (!parser.parse(arguments)) return parser.errorText();
    // One replay file to watch at most.
    if (parser.positionalArguments().size() > 1)
        return QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
            .arg(parser.positionalArguments().at(1));
    return {};
}

// Both values go in with one `arg` call, so a "%1" typed by the player inside the problem is not
// replaced in turn. Needs an application object, for the program's name.
void refuse(const QString &problem) {
    print(stderr, QCoreApplication::translate("CommandLine", "%1: %2 Try '%1 --help'.\n")
                      .arg(QCoreApplication::applicationName(), problem));
}
} // namespace

std::optional<int> AnswerCommandLine(int argc, char **argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    {
        // The usual case, a command line for the game to play with, needs no more.
        QCommandLineParser parser;
        const GameOptions options;
        describe(parser, options, true);
        // `problemOf` does the parsing, so it has to come before the `isSet` questions.
        if (problemOf(parser, arguments).isEmpty() && !parser.isSet(options.help) &&
            !parser.isSet(options.version))
            return std::nullopt;
    }
    // A core application needs no display; it names the program and carries the
    // translations, with which the texts are made again.
    int coreArgc = 1;
    // Qt keeps a reference to the count, which must therefore outlive the object. With a count of
    // 1 it sees just the program name.
    QCoreApplication application(coreArgc, argv);
    UsePlayersLanguage();
    QCommandLineParser parser;
    const GameOptions options;
    describe(parser, options, true);
    // Mistakes come before answers: `--help` with an unknown option is refused with code 2. With
    // both `--help` and `--version`, help wins.
    if (const QString problem = problemOf(parser, arguments); !problem.isEmpty()) {
        refuse(problem);
        return kBadCommandLine;
    }
    if (parser.isSet(options.help))
        print(stdout, parser.helpText());
    else
        print(stdout, QCoreApplication::applicationName() + " " + MORVANE_VERSION + "\n");
    return 0;
}

std::optional<QString> VerifyArgument(int argc, char **argv) {
    QCommandLineParser parser;
    const GameOptions options;
    describe(parser, options, true);
    // The result is not looked at here: main calls `AnswerCommandLine` first, which turns away
    // what does not parse with this same table.
    parser.parse(argumentsOf(argc, argv));
    if (!parser.isSet(options.verify)) return std::nullopt;
    // Given twice, the last file counts.
    return parser.value(options.verify);
}

bool AcceptRemainingArguments(int argc, char **argv, TCommandLineOptions *options) {
    QCommandLineParser parser;
    const GameOptions known;
    // Without Qt's names, an option the application object did not take is now unknown and ends in
    // `refuse`.
    describe(parser, known, false);
    const QString problem = problemOf(parser, argumentsOf(argc, argv));
    if (problem.isEmpty()) {
        if (options) {
            options->Mute = parser.isSet(known.mute);
            // `value(0)` gives an empty string when no file was named, which `StartProgram` reads
            // as "show the menu". The two values below are likewise empty when not given. After a
            // mistake, `options` stays untouched.
            options->Replay = parser.positionalArguments().value(0);
            options->Server = parser.value(known.server);
            options->Player = parser.value(known.player);
        }
        return true;
    }
    refuse(problem);
    return false;
}
