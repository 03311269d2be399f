#include "Verify.h"

#include "CommandLine.h"
#include "Replay.h"
#include "Resimulation.h"
#include "uMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {
void say(std::FILE *stream, const QString &line) {
    std::fputs((line + "\n").toLocal8Bit().constData(), stream);
}

// A live game never runs a tick outside its timers' schedule; only the game's tests do.
bool ticksOutsideTheSchedule(const TReplay &replay) {
    TReplayEvents events(replay);
    TReplayEvent e;
    while (events.Next(e))
        if (e.kind == TReplayEvent::ClockTick || e.kind == TReplayEvent::BallTick) return true;
    return false;
}

// Qt's own notices (the offscreen platform's, missing runtime folders) are no part of the
// answer.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

std::optional<int> AnswerVerify(int &argc, char **argv) {
    const std::optional<QString> path = VerifyArgument(argc, argv);
    if (!path) return std::nullopt;
    // The playground is a widget, never shown: no display is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication application(argc, argv);
    const QString name = QCoreApplication::applicationName();
    if (path->isEmpty() || QCoreApplication::arguments().size() != 3) {
        say(stderr, QString("%1: --verify takes one replay file. Try '%1 --help'.").arg(name));
        return kBadCommandLine;
    }
    const TReplayFile file = ReadReplay(*path);
    if (file.kind != TReplayFile::Usable) {
        say(stderr, QString("%1: %2: %3").arg(name, *path, file.problem));
        return kUnusableReplay;
    }
    if (ticksOutsideTheSchedule(file.replay)) {
        say(stdout, "differs: the replay runs ticks outside the timers' schedule, as no game "
                    "played by a player does");
        return kReplayDiffers;
    }
    TResimulation game(file.replay);
    game.RunToEnd();
    if (!game.Matches()) {
        say(stdout,
            QString("differs at second %1: %2").arg(game.DivergedAt()).arg(game.Divergence()));
        return kReplayDiffers;
    }
    say(stdout, QString("seconds=%1 objects=%2 ticks=%3")
                    .arg(game.Seconds())
                    .arg(game.Objects())
                    .arg(game.Ticks()));
    return 0;
}
