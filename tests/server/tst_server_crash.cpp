/*
 * Drives the real server binary as a child process over loopback HTTP, kills it three times just
 * after a batch of uploads, then compares the history it reports with what was sent. One database
 * URL and one signing player outlast the server processes and tie them together, while the port is
 * chosen anew at every start. Left reads the table directly between two processes, to show that
 * the kills did catch unfinished work.
 */
#include "LoopbackClient.h"
#include "RecordedGame.h"
#include "ServerTestSupport.h"
#include "TestSupport.h"
#include "core/Clock.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <map>

// The real server, killed with SIGKILL while runs wait for a verifier or are being verified:
// once it is started again, every run reaches its state, and none is there twice.
class CrashTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void killedWhileRunsWait();
    void cleanup();

  private:
    bool StartServer();
    void Kill();
    // leased is a part of queued, not an addition to it: both are counted among the rows whose
    // state is "queued".
    struct Waiting {
        int queued = 0, leased = 0;
    };
    // What the killed server left in the database.
    Waiting Left();
    Reply Signed(const std::string &method, const std::string &target,
                 const std::string &body = {});

    TestBackend backend_;
    QString url_;
    int port_ = 0;
    QProcess server_;
    TestPlayer player_;
    std::vector<QByteArray> games_;
    // Shares its index with games_: whether that recording ended in a loss.
    std::vector<bool> lost_;
};

void CrashTest::initTestCase() {
    QuietPlatformNotices();
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    qInfo("backend: %s", qPrintable(backend_.Name()));
    // Real games, each its own: some lost by a touch, some closed (refused).
    for (int i = 0; i < 24; ++i) {
        RecordedGameOptions options;
        // Seed and path vary with i because the same recording sent twice is one run, and the test
        // needs 24 different ones.
        options.seed = 100 + i;
        options.path = {{20 + i, 20}, {30, 30 + i}};
        options.stepMs = 200;
        options.endAtMs = 12'000;
        // Every fourth game is closed early: i = 3 at 1100 ms, i = 23 at 3100 ms. What lost_ holds
        // comes from the recorded outcome, not from this choice.
        if (i % 4 == 3) {
            options.end = RecordedGameOptions::End::Close;
            options.endAtMs = 800 + 100 * i;
        }
        RecordedGameOutcome outcome;
        games_.push_back(RecordGame(options, &outcome));
        lost_.push_back(outcome.lost);
    }
    // Taken once, so that each restart finds the database the killed server left.
    url_ = backend_.FreshUrl();
}

// Returns true once /healthz answers 200, asked every 50 ms for up to 20 seconds, because a
// started process is not yet a listening one.
bool CrashTest::StartServer() {
    port_ = FreeLoopbackPort();
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(MORVANE_SERVER,
                  {"--listen", QString("127.0.0.1:%1").arg(port_), "--database", url_,
                   "--verifiers", "2", "--lease", "2", "--verifier-program", MORVANE_VERIFIER});
    if (!server_.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
        if (Request(port_, "GET", "/healthz").status == 200) return true;
        QThread::msleep(50);
    }
    return false;
}

// SIGKILL cannot be caught, so the server gets no chance to finish or release anything. The wait
// lets QProcess notice the exit; while it still counts the old process as running, it will not
// start another.
void CrashTest::Kill() {
    ::kill(static_cast<pid_t>(server_.processId()), SIGKILL);
    server_.waitForFinished(10000);
}

CrashTest::Waiting CrashTest::Left() {
    Waiting left;
    QString error;
    Database database(*ParseDatabaseUrl(url_, error));
    database.Transaction([&](QSqlDatabase &db) {
        // COUNT(lease_token) skips NULLs and so counts the leased rows alone. An aggregate gives
        // one row even when nothing matches, so there is always a row to read.
        QSqlQuery query =
            Execute(db, "SELECT COUNT(*), COUNT(lease_token) FROM runs WHERE state = ?",
                    {QString("queued")});
        query.next();
        left.queued = query.value(0).toInt();
        left.leased = query.value(1).toInt();
    });
    return left;
}

// Runs after the test function whether it passed or stopped at a failed check. It has work on
// success too, since the last server is still up then.
void CrashTest::cleanup() {
    if (server_.state() != QProcess::NotRunning) Kill();
}

Reply CrashTest::Signed(const std::string &method, const std::string &target,
                        const std::string &body) {
    return Request(port_, method, target,
                   player_.Authorization(method, target, body, WallClockMs() / 1000), body);
}

void CrashTest::killedWhileRunsWait() {
    QVERIFY(StartServer());
    QCOMPARE(Signed("POST", "/v1/players", R"({"name": "Survivor"})").status, 201);
    std::map<std::string, std::size_t> runs; // run id: game
    const auto send = [&](std::size_t game) {
        const std::string body = games_[game].toStdString();
        const std::string target = "/v1/runs?seconds=1&objects=1&sha256=" + crypto::Sha256Hex(body);
        const Reply reply = Signed("POST", target, body);
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))
            .object()
            .value("run")
            .toString()
            .toStdString();
    };
    // Three rounds: a handful sent, then the server killed at once, in the middle of its work.
    int waitingAtKill = 0;
    // 24 / 3 = 8, so round 1 sends games 8 to 15.
    const std::size_t perRound = games_.size() / 3;
    for (std::size_t round = 0; round < 3; ++round) {
        if (round > 0) QVERIFY(StartServer());
        for (std::size_t game = round * perRound; game < (round + 1) * perRound; ++game) {
            const std::string run = send(game);
            QVERIFY2(!run.empty(), "the server did not take a run");
            runs[run] = game;
        }
        Kill();
        const Waiting left = Left();
        qInfo("killed with %d runs queued, %d of them leased", left.queued, left.leased);
        // A run left over from one round can be counted again in the next. Only a sum of zero
        // matters, as no kill would then have met unfinished work.
        waitingAtKill += left.queued;
    }
    QCOMPARE(runs.size(), games_.size());
    QVERIFY2(waitingAtKill > 0, "the verifiers were done before each kill: nothing was tested");

    QVERIFY(StartServer());
    QDeadlineTimer deadline(60000);
    QJsonArray history;
    for (;;) {
        history = QJsonDocument::fromJson(
                      QByteArray::fromStdString(Signed("GET", "/v1/players/me/runs").body))
                      .object()
                      .value("runs")
                      .toArray();
        // all_of holds for an empty list, so the size has to match as well before the loop may
        // end.
        const bool settled = std::all_of(history.begin(), history.end(), [](const QJsonValue &run) {
            const QString state = run.toObject().value("state").toString();
            return state != "queued" && state != "awaiting-replay";
        });
        if (settled && history.size() == int(runs.size())) break;
        QVERIFY2(!deadline.hasExpired(), "runs still wait a minute after the restart");
        QThread::msleep(100);
    }
    std::map<std::string, int> seen;
    for (const QJsonValue &value : history) {
        const QJsonObject run = value.toObject();
        const std::string id = run.value("run").toString().toStdString();
        // Has to come before runs[id] is read below, which would add an unknown id as game 0. With
        // the equal sizes above and the count of one below, it means the history holds exactly the
        // runs that were sent.
        QVERIFY2(runs.count(id), "a run nobody sent");
        ++seen[id];
        // Claimed 1 second and 1 object, which no game here had: each refused with the reason,
        // or for a closed game, as closed. None was left unverified.
        const QString reason = run.value("reason").toString();
        QCOMPARE(run.value("state").toString(), QString("refused"));
        QVERIFY2(lost_[runs[id]] ? reason.contains("not the result sent")
                                 : reason.contains("closed, not lost"),
                 qPrintable(reason));
    }
    for (const auto &[id, count] : seen)
        QCOMPARE(count, 1);
    // Each game sent again is the same run, not a second one.
    for (const auto &[id, game] : runs)
        QCOMPARE(send(game), id);
}

QTEST_MAIN(CrashTest)
#include "tst_server_crash.moc"
