/*
 * Runs a real server process for the online tests, plays games at wall-clock speed and turns the
 * answers of the world table, which come through callbacks, into plain return values. Nearly
 * everything rests on WaitFor, which keeps the event loop turning so that timers and network
 * replies get through while a test waits. A test usually starts the server, plays, watches the
 * outbox and then looks for the run on the board, whose entry leads to the replay.
 */
#include "WorldTestSupport.h"

#include "BestTimes.h"
#include "Outbox.h"
#include "TestSupport.h"
#include "WorldTable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

WorldServer::WorldServer(QStringList extra) : extra_(std::move(extra)) {}

// Ends the process while the temporary folder with its database still exists; the members go only
// after this.
WorldServer::~WorldServer() {
    Stop();
}

int FreePort() {
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, which frees the port for the
    // server.
    if (!probe.listen(QHostAddress::LocalHost, 0)) qFatal("no free loopback port");
    return probe.serverPort();
}

bool WorldServer::Start() {
    // Chosen once and kept, so the address stays the same when the server is stopped and started
    // again.
    if (port_ == 0) port_ = FreePort();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(MORVANE_SERVER,
                   QStringList{"--listen", QString("127.0.0.1:%1").arg(port_), "--database",
                               "sqlite:" + folder_.path() + "/world.sqlite", "--verifiers", "1"} +
                       extra_);
    if (!process_.waitForStarted(10000)) return false;
    return WaitFor(
               [this] {
                   // A process that has ended stops the waiting at once instead of using up the 20
                   // seconds; the state check after WaitFor then turns this into false.
                   if (process_.state() != QProcess::Running) return true;
                   QTcpSocket probe;
                   probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
                   return probe.waitForConnected(200);
               },
               std::chrono::seconds(20)) &&
           process_.state() == QProcess::Running;
}

void WorldServer::Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill(); // as a crash would: the database is all it keeps
    process_.waitForFinished(10000);
}

QString WorldServer::Url() const {
    return QString("http://127.0.0.1:%1").arg(port_);
}

// Asks `done` before the deadline, so it is called at least once even with a limit of zero. The
// deadline is looked at only between calls: a slow `done` can overrun it.
bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

namespace {
// The larger of the two axis distances counts: a ball 30 across and 50 down is 50 away. With no
// balls the result is huge, and dodge stays put.
int distanceToBalls(QPoint p) {
    int nearest = 1 << 30;
    for (const TKugel *ball : CurrentBalls())
        nearest = std::min(nearest, std::max(std::abs(ball->x - p.x()), std::abs(ball->y - p.y())));
    return nearest;
}

// A player who keeps away from the balls: where the nearest ball comes close, the pointer
// goes to the point of a grid that is farthest from every ball.
void dodge(TForm1 *form, QPoint &at) {
    if (distanceToBalls(at) > 70) return;
    // Starting from the present place means that the pointer moves only to a point that is
    // strictly better.
    QPoint best = at;
    for (int gx = 40; gx <= kPlaygroundSize.width() - 40; gx += 30)
        for (int gy = 40; gy <= kPlaygroundSize.height() - 40; gy += 30)
            if (distanceToBalls({gx, gy}) > distanceToBalls(best)) best = {gx, gy};
    at = best;
    MovePointerTo(form, at);
    QTest::mouseMove(form, at);
}
} // namespace

PlayedGame PlayInRealTime(int leaveAtMs, const std::function<void(int ms)> &during) {
    PlaygroundFixture playground;
    MessageBoxCatcher messages;
    PlayedGame played;
    TForm1 *form = playground.form;
    // Runs while the message is open, the moment at which the caption and the outbox have to be
    // read.
    messages.whileOpen = [&] {
        played.lost = true;
        const QRegularExpressionMatch caption =
            QRegularExpression("Time: (\\d+)sec").match(form->windowTitle());
        played.seconds = caption.hasMatch() ? caption.captured(1).toInt() : 0;
        played.outboxRuns = int(OutboxFiles().size());
    };
    QPoint at = kPlaygroundMiddle;
    ClickPlayground(form, at);
    QElapsedTimer wall;
    wall.start();
    // Asks playground.form anew each time, since the local copy of the pointer would not show that
    // the form is gone.
    const auto over = [&] { return !playground.form || GameState.BallCount == 0; };
    for (int ms = 0; !over() && ms < 60000; ms += 10) {
        // Comes before the check for leaving: with leaveAtMs 2500, `during` is still called at
        // 2500, and then the pointer leaves.
        if (ms % 100 == 0 && during) during(ms);
        if (ms >= leaveAtMs) {
            LeavePlaygroundTo(form, {-30, at.y()});
            SchedulerTesting::AdvanceTime(40);
            break;
        }
        if (ms % 20 == 0) dodge(form, at);
        SchedulerTesting::AdvanceTime(10);
        // The game's clock runs no faster than the wall's.
        while (wall.elapsed() < ms + 10)
            QTest::qWait(1);
    }
    // The message may come after the loop has ended. If none comes, `lost` stays false and the
    // caller sees it there.
    WaitFor([&] { return played.lost; }, std::chrono::seconds(5));
    return played;
}

QStringList OutboxFiles() {
    return QDir(TBestTimes::Folder() + "/outbox")
        .entryList({"*" + TOutbox::Extension}, QDir::Files);
}

std::optional<TBoardEntry> BoardEntryNamed(const QString &name, std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    std::optional<TBoardEntry> found;
    QObject context;
    WaitFor(
        [&] {
            bool answered = false;
            WorldTable().FetchBoard("all", &context, [&](std::optional<QList<TBoardEntry>> board) {
                answered = true;
                // A failed fetch counts as an empty board and is tried again until the limit. If a
                // name is there twice, the later entry wins.
                for (const TBoardEntry &entry : board.value_or(QList<TBoardEntry>{}))
                    if (entry.Name == name) found = entry;
            });
            WaitFor([&] { return answered; }, 10s);
            if (!found) QTest::qWait(200);
            return found.has_value();
        },
        limit);
    return found;
}

// Without an answer within 20 seconds both parts stay empty, so a caller should look at the bytes
// as well as the reason.
std::pair<QByteArray, QString> WorldReplay(const QString &path) {
    using namespace std::chrono_literals;
    std::pair<QByteArray, QString> got;
    bool came = false;
    QObject context;
    WorldTable().FetchReplay(path, &context, [&](QByteArray bytes, QString why) {
        got = {bytes, why};
        came = true;
    });
    WaitFor([&] { return came; }, 20s);
    return got;
}
