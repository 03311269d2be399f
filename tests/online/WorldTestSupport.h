#pragma once

#include "WorldAnswers.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class TForm1;

// The real morvane-server of this build on a free loopback port, with a SQLite database in a
// temporary folder that outlives a stop, so that a server stopped and started again is the
// same server. `extra` goes on its command line after the suite's own arguments.
class WorldServer {
  public:
    explicit WorldServer(QStringList extra = {});
    ~WorldServer();
    WorldServer(const WorldServer &) = delete;
    WorldServer &operator=(const WorldServer &) = delete;

    // Starts it and waits (up to 20 s) until it takes connections; false when it did not.
    bool Start();
    void Stop();
    QString Url() const;
    int Port() const { return port_; }

  private:
    QTemporaryDir folder_;
    QProcess process_;
    QStringList extra_;
    int port_ = 0;
};

// A free TCP port on loopback, as the system gives it.
int FreePort();

// Waits, with the event loop running, until `done` holds or `limit` has passed.
bool WaitFor(const std::function<bool()> &done,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

// What the player saw at the end of a game.
struct PlayedGame {
    bool lost = false;
    int seconds = 0;    // from the playground's caption as the message showed
    int outboxRuns = 0; // runs in the outbox while the message showed
};

// Plays a game on the playground in real time (the manual clock kept in step with the wall
// clock, so that the server sees it take as long as it did): the pointer rests in the middle
// and leaves the playground at `leaveAtMs` unless a ball touches it first. `during` is called
// every game tenth of a second with the game's time.
PlayedGame PlayInRealTime(int leaveAtMs, const std::function<void(int ms)> &during = {});

// The runs in the outbox folder of the current data home.
QStringList OutboxFiles();

// The entry of the all-time board under `name`, once the server shows one within `limit`.
std::optional<TBoardEntry> BoardEntryNamed(const QString &name, std::chrono::milliseconds limit);

// A board entry's replay as the world view downloads it: its bytes, or empty with why.
std::pair<QByteArray, QString> WorldReplay(const QString &path);
