#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Starts the game as a player's desktop does, again and again, and times each start from the
// moment the program is executed until the X server holds its menu drawn (the lime "Start A
// New Game" in a window of the menu's caption); then ends that run. X11 only.
class StartupProbe {
  public:
    static bool Available(QString *why);

    // Milliseconds of each start that showed its menu within five seconds.
    static std::vector<double> Measure(const QString &program, const QStringList &arguments,
                                       int runs, QString *why);
};
