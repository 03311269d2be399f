#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
const QCommandLineOption kHelp({"h", "help"}, "Displays this help.");
const QCommandLineOption kVersion({"v", "version"}, "Displays the version.");
const QCommandLineOption kVerify("verify",
                                 "Plays a replay again without a display and says whether it "
                                 "plays exactly as recorded: prints seconds=N objects=M ticks=T "
                                 "(exit code 0), or the first second that differs (1).",
                                 "FILE");
const QCommandLineOption
    kMute("mute", QT_TRANSLATE_NOOP("CommandLine", "Starts without sound (m switches it on)."));

void describe(QCommandLineParser &parser) {
    parser.setApplicationDescription(
        "Morvane, a little mouse-skill game: keep the pointer inside the silver playground and\n"
        "away from the bouncing squares. See morvane(6).");
    // Qt's own options are single words after one dash (-platform); they must not read as
    // a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addOption(kMute);
    parser.addOption(kVerify);
    parser.addPositionalArgument("FILE",
                                 "A replay to watch (a .morvane-replay file), instead "
                                 "of the menu.",
                                 "[FILE]");
}

QStringList argumentsOf(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}
} // namespace

std::optional<int> AnswerHelpOrVersion(int &argc, char **argv) {
    QCommandLineParser parser;
    describe(parser);
    // Qt's own options still count as unknown here; they are weighed once Qt has taken them.
    parser.parse(argumentsOf(argc, argv));
    if (!parser.isSet(kHelp) && !parser.isSet(kVersion)) return std::nullopt;
    // A core application needs no display; the help's usage line names the program from it.
    QCoreApplication application(argc, argv);
    if (parser.isSet(kHelp))
        print(stdout, parser.helpText());
    else
        print(stdout, QCoreApplication::applicationName() + " " + MORVANE_VERSION + "\n");
    return 0;
}

std::optional<QString> VerifyArgument(int argc, char **argv) {
    QCommandLineParser parser;
    describe(parser);
    parser.parse(argumentsOf(argc, argv));
    if (!parser.isSet(kVerify)) return std::nullopt;
    return parser.value(kVerify);
}

bool AcceptRemainingArguments(int argc, char **argv, TCommandLineOptions *options) {
    QCommandLineParser parser;
    describe(parser);
    QString error;
    if (!parser.parse(argumentsOf(argc, argv)))
        error = parser.errorText();
    else if (parser.positionalArguments().size() > 1)
        error = QString("Unexpected argument '%1'.").arg(parser.positionalArguments().at(1));
    if (error.isEmpty()) {
        if (options) {
            options->Mute = parser.isSet(kMute);
            options->Replay = parser.positionalArguments().value(0);
        }
        return true;
    }
    print(stderr,
          QString("%1: %2 Try '%1 --help'.\n").arg(QCoreApplication::applicationName(), error));
    return false;
}
